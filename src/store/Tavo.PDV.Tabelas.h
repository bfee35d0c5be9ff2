#pragma once

// The local tables' columns as the data modules read and write them: one
// list per table, saying which column is the key and which must be given
// (the columns the schema declares NOT NULL), and the named fragments that
// several modules read. Every record set of the data modules takes its
// columns from here; a test checks that each one exists after the schema
// steps.

#include "framework/Tavo.RecordSet.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

namespace tavo {

class TPDVTabelas {
public:
    // The catalogued tables.
    static QStringList Tabelas();
    // Every catalogued column of `tabela`, in order, with its flags. An
    // unknown table is refused (ETavoBaseDAOException).
    static std::vector<TTavoField> Campos(const QString& tabela);
    // The columns `nomes` of a record set over `tabela`, in the order given:
    // the table's own with their catalogued flags, those of another table
    // joined in (an event's CAT_DESCRICAO, ORG_NOME...) only read, never key
    // nor required. A name no catalogued table has is refused
    // (ETavoBaseDAOException naming it).
    static std::vector<TTavoField> Campos(const QString& tabela, const std::vector<const char*>& nomes);

    // An event with its category's description and its organizer, as the
    // sale screen and the reports list events.
    static std::vector<const char*> EventoComOrganizador();
    // Columns as a SELECT list: "EVE_ID, EVE_NOME, ...".
    static QString Lista(const std::vector<const char*>& nomes);

    // A box as the sale reads it: what is sold, to whom, and its report flag.
    static std::vector<const char*> CamaroteDaVenda();
    // An event's own columns that the sale and cash screens show.
    static std::vector<const char*> EventoExibido();
};

// Fragments joined: `a` then `b`.
std::vector<const char*> operator+(std::vector<const char*> a, const std::vector<const char*>& b);

} // namespace tavo
