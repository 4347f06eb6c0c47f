#include "awake/DesktopPowerHold.h"

#include "link/Guarded.h"
#include "platform/AwakeLog.h"
#include "platform/Inhibitions.h"

namespace corvane {

KeptInhibition::KeptInhibition(Take take, std::chrono::milliseconds retry) : m_take(take)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retry);
    connect(&m_retry, &QTimer::timeout, this, &KeptInhibition::settle);
}

KeptInhibition::~KeptInhibition() = default;

void KeptInhibition::want(const QString &name)
{
    m_wanted = name;
    settle();
}

void KeptInhibition::drop()
{
    m_wanted.reset();
    m_retry.stop();
    m_held.reset();
    m_heldName.clear();
}

void KeptInhibition::settle()
{
    if (m_asking || !m_wanted || holds())
        return;
    m_asking = true;
    m_retry.stop();
    [](KeptInhibition *self, QString name) -> QCoro::Task<> {
        std::unique_ptr<platform::Inhibition> taken;
        try {
            taken = co_await guarded(self, self->m_take(name));
        } catch (const OwnerGone &) {
            co_return; // what was taken goes with the task
        }
        self->m_asking = false;
        if (!taken) {
            // Told once until a hold is granted again: the services are asked every retry.
            if (!std::exchange(self->m_toldRefusal, true))
                qCWarning(platform::awakeLog) << "no desktop service grants the hold; asking again later";
            if (self->m_wanted)
                self->m_retry.start();
            co_return;
        }
        self->m_toldRefusal = false;
        // Even under an older name, a hold still wanted beats none until the new one comes.
        if (self->m_wanted) {
            self->m_held = std::move(taken);
            self->m_heldName = name;
        }
        self->settle();
    }(this, *m_wanted);
}

DesktopPowerHold::DesktopPowerHold(std::chrono::milliseconds retry)
    : m_system(&platform::inhibitIdleSleep, retry), m_display(&platform::inhibitScreenBlank, retry)
{
}

} // namespace corvane
