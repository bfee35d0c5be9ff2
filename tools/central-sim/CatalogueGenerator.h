#pragma once

#include <QJsonObject>

namespace centralsim {

// How large a generated catalogue is.
struct CatalogueSize {
    int eventos = 200;
    int ingressosPorEvento = 20;
    int viasPorIngresso = 3;
    int camarotesPorEvento = 20;
    int viasPorCamarote = 2;

    CatalogueSize Times(int factor) const
    {
        CatalogueSize size = *this;
        size.eventos *= factor;
        return size;
    }
};

// A seed document (see CentralSim) with the points of sale of `base` (the
// repository's seed) and a generated catalogue of `size`, every event
// published for every point of sale. Ids are stable: events from 1, ticket
// types from 100000, their copies from 1000000, boxes from 5000000 and their
// copies from 6000000. `revision` changes every ticket type's normal price,
// so that two revisions differ in one value per ticket type. Dates follow the
// day it is generated: every ticket type on sale from twelve days before it
// until the event, seven weeks after it.
QJsonObject GenerateSeed(const QJsonObject& base, const CatalogueSize& size, int revision = 0);

} // namespace centralsim
