#pragma once

#include "ui/SheetRequest.h"

#include <functional>
#include <type_traits>

class QDialog;
class QWidget;

namespace corvane {

class Store;

// Builds the sheet for one kind of request. Sheets close themselves; the
// window clears the request that raised one when it ends.
template <typename Request>
using SheetFactory = std::function<QDialog *(Store &, const Request &, QWidget *parent)>;

// One factory per kind of sheet request: a sheet is made real by setting its
// factory, without touching the window that shows it.
class SheetFactories {
public:
    template <typename Request>
    void set(SheetFactory<Request> make)
    {
        std::get<SheetFactory<Request>>(m_factories) = std::move(make);
    }

    // The sheet for `request`, or null when no factory is set for its kind.
    QDialog *build(Store &store, const SheetRequest &request, QWidget *parent) const
    {
        return std::visit(
            [&](const auto &typed) -> QDialog * {
                const auto &make = std::get<SheetFactory<std::decay_t<decltype(typed)>>>(m_factories);
                return make ? make(store, typed, parent) : nullptr;
            },
            request);
    }

private:
    PerSheetKind<SheetFactory>::type m_factories;
};

} // namespace corvane
