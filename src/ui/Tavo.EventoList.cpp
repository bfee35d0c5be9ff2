/*
 * Lists the columns of the event lists in display order: a remove button, the situation with its
 * coloured mark, the start date, name and venue, three columns built with Optional(), and the
 * state. TTavoGrid's auto width hides optional columns starting from the last one back, so when
 * width runs short, Cidade goes first, then Organizador, then Categoria.
 */
#include "ui/Tavo.EventoList.h"

namespace tavo {

std::vector<TTavoGridColumn> EventoListColumns()
{
    return {TTavoGridColumn::RemoveButton(),
            TTavoGridColumn::Situation(QStringLiteral("EVE_SITUACAO"), QStringLiteral("Situação"), 150),
            TTavoGridColumn::Date(QStringLiteral("EVE_DT_INICIO"), QStringLiteral("Data"), 115),
            TTavoGridColumn::Text(QStringLiteral("EVE_NOME"), QStringLiteral("Evento"), 240),
            TTavoGridColumn::Text(QStringLiteral("EVE_LOCAL"), QStringLiteral("Local"), 160),
            TTavoGridColumn::Text(QStringLiteral("CAT_DESCRICAO"), QStringLiteral("Categoria"), 140).Optional(),
            TTavoGridColumn::Text(QStringLiteral("ORG_NOME"), QStringLiteral("Organizador"), 180).Optional(),
            TTavoGridColumn::Text(QStringLiteral("EVE_CIDADE"), QStringLiteral("Cidade"), 140).Optional(),
            TTavoGridColumn::Text(QStringLiteral("EVE_UF"), QStringLiteral("UF"), 50)};
}

} // namespace tavo
