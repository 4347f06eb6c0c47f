#pragma once

#include "link/ConfirmRequest.h"
#include "link/Observation.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class Desktop;

// The one confirmation the user is asked at a time: shown as a sheet when the
// board has room for one, or else as the desktop's own alert.
class Confirmations {
public:
    explicit Confirmations(std::shared_ptr<Desktop> desktop) : m_desktop(std::move(desktop)) {}

    // The question the sheet shows, if any.
    const Observed<std::optional<ConfirmRequest>> &request() const { return m_request; }
    // The sheet withdraws its request once it has ended.
    void setRequest(std::optional<ConfirmRequest> request) { m_request.set(std::move(request)); }

    // Asks, and gives whether the user chose the action while `holds` held (see
    // ConfirmRequest::holds). A question asked while another is shown answers the older one no.
    QCoro::Task<bool> ask(bool asSheet, QString title, QString message, QString action, bool destructive,
                          std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other,
                          std::function<bool()> holds);

private:
    std::shared_ptr<Desktop> m_desktop;
    Observed<std::optional<ConfirmRequest>> m_request;
};

} // namespace corvane
