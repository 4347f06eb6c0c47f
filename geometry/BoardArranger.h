#pragma once

#include "BoardCard.h"
#include "Point.h"
#include "Rect.h"
#include "Size.h"

#include <string>
#include <vector>

namespace boardkit {

// The geometry of the board layouts. Every arrangement starts at its own
// origin (0, 0), its top-left corner, with y growing downward; the canvas moves
// the result into place.
struct BoardArranger {
    static constexpr double gap = 24; // between neighbouring cards
    static constexpr double zonePadding = 40; // a drawn project zone around its cards

    // Room around a project's cards inside its zone box.
    struct Shelf {
        static constexpr double side = 40;
        static constexpr double top = 73;
        static constexpr double bottom = 36;
        static constexpr double between = 48; // between neighbouring boxes
    };

    struct Placement {
        std::string id;
        Rect frame;

        bool operator==(const Placement &) const = default;
    };

    struct ShelfLayout {
        std::vector<Placement> frames; // relative to the project's own origin
        Size size; // the room the project's cards take
    };

    // A square grid in input order; every card keeps its size.
    static std::vector<Placement> grid(const std::vector<BoardCard> &cards);
    // One column per non-empty status lane; shell cards go to the stopped lane.
    static std::vector<Placement> byStatus(const std::vector<BoardCard> &cards);
    // One column per listed project, in list order; other projects' cards are left out.
    static std::vector<Placement> columns(const std::vector<BoardCard> &cards,
                                          const std::vector<std::string> &projects);
    // Each listed project's shelf in a zone box, the boxes packed to fit `view`.
    static std::vector<Placement> zones(const std::vector<BoardCard> &cards, const std::vector<std::string> &projects,
                                        Size view);

    // The cards reordered so that every card follows its parent, depth first.
    static std::vector<BoardCard> threaded(const std::vector<BoardCard> &cards);
    // One project's cards: a grid of up to two columns, shell cards in rows below.
    static ShelfLayout shelf(const std::vector<BoardCard> &cards);
    // Boxes dropped one by one onto the lowest spot of a strip `width` wide.
    static std::vector<Point> skyline(const std::vector<Size> &boxes, double width);
    // The skyline placement of the boxes whose bounds fit `view` at the largest scale.
    static std::vector<Point> pack(const std::vector<Size> &boxes, Size view);
};

} // namespace boardkit
