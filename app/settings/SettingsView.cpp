#include "settings/SettingsView.h"

#include "platform/Defaults.h"
#include "settings/SettingsPanes.h"
#include "store/Store.h"
#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/HoverFill.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QAbstractButton>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kRailWidth = 222;
constexpr int kSideInset = 26;

// A widget that fills itself with one of the window's greys, with an optional
// hairline along its trailing edge.
class Ground : public QWidget {
public:
    Ground(const AdaptiveColor &fill, bool trailingLine, QWidget *parent = nullptr)
        : QWidget(parent), m_fill(fill), m_trailingLine(trailingLine)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill.resolve(this));
        if (m_trailingLine)
            painter.fillRect(QRect(width() - 1, 0, 1, height()), BUI::line.resolve(this));
    }

private:
    AdaptiveColor m_fill;
    bool m_trailingLine;
};

AdaptiveColor faded(const AdaptiveColor &color, qreal alpha)
{
    QColor light = color.light, dark = color.dark;
    light.setAlphaF(light.alphaF() * alpha);
    dark.setAlphaF(dark.alphaF() * alpha);
    return {light, dark};
}

// One section in the rail: its symbol and title on a rounded highlight that is
// solid while chosen and a soft fade while the pointer is over it.
class RailItem : public QAbstractButton {
public:
    RailItem(SettingsSection section, QWidget *parent)
        : QAbstractButton(parent)
        , m_section(section)
        , m_hover(
              this, [](const QRectF &r) { return Painting::rounded(r, Radius::control); }, std::nullopt,
              faded(BUI::soft, 0.6))
    {
        setCheckable(true);
        FocusMark::setShape(this, {Radius::control, {}});
        setText(title(section));
        setAccessibleName(text());
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        HandCursor::install(this);
    }

    QSize sizeHint() const override { return {kRailWidth - 24, 34}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked())
            painter.fillPath(Painting::rounded(rect(), Radius::control), BUI::selected.resolve(this));
        else
            m_hover.paint(painter);
        const QRect symbol(10, 0, 20, height());
        const QPixmap pixmap = Icons::pixmap(corvane::icon(m_section), 14, BUI::text2.resolve(this),
                                             devicePixelRatioF());
        const QSizeF size = pixmap.deviceIndependentSize();
        painter.drawPixmap(QPointF(symbol.center().x() + 1 - size.width() / 2, (height() - size.height()) / 2), pixmap);
        painter.setFont(Painting::font(14, QFont::Medium));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(symbol.right() + 11, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    SettingsSection m_section;
    HoverFill m_hover;
};

} // namespace

SettingsView::SettingsView(Store &store, OutsidePanes outside, QWidget *parent, OutsideGroup updatesGroup,
                           LayoutCards layoutCards)
    : QWidget(parent)
    , m_store(store)
    , m_outside(std::move(outside))
    , m_parts{std::move(updatesGroup), std::move(layoutCards)}
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildRail());

    auto *content = new Ground(BUI::window, false);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_title = new ToneLabel({}, TextSize::display, QFont::DemiBold);
    m_title->setContentsMargins(kSideInset, 18, kSideInset, 14);
    m_column->addWidget(m_title);
    row->addWidget(content, 1);

    showSection(storedSettingsSection(store.defaults()));
    connect(&store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("settingsSection"))
            showSection(storedSettingsSection(m_store.defaults()));
    });
}

QWidget *SettingsView::buildRail()
{
    auto *rail = new Ground(BUI::rail, true);
    rail->setFixedWidth(kRailWidth);
    auto *column = new QVBoxLayout(rail);
    column->setContentsMargins(12, 14, 12, 14);
    column->setSpacing(1);
    bool first = true;
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        auto *header = new ToneLabel(group.title, TextSize::body, QFont::Medium, BUI::text2);
        header->setContentsMargins(10, first ? 4 : 16, 10, 6);
        column->addWidget(header);
        first = false;
        for (const SettingsSection section : group.sections) {
            auto *item = new RailItem(section, rail);
            connect(item, &QAbstractButton::clicked, this,
                    [this, section] { storeSettingsSection(m_store.defaults(), section); });
            m_items[section] = item;
            column->addWidget(item);
        }
    }
    column->addStretch(1);
    return rail;
}

QAbstractButton *SettingsView::railItem(SettingsSection section) const
{
    return m_items.at(section);
}

void SettingsView::showSection(SettingsSection section)
{
    // The stored key is rewritten on every click; an unchanged section keeps its pane and scroll.
    if (m_pane && section == m_section)
        return;
    m_section = section;
    for (const auto &[each, item] : m_items)
        item->setChecked(each == section);
    m_title->setText(title(section));

    // The old pane goes later: a control of its own may be what moved the window.
    for (QWidget *old : {m_preview, static_cast<QWidget *>(m_scroll)}) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    m_preview = nullptr;
    if (section == SettingsSection::cards) {
        m_preview = buildCardPreview(m_store.defaults());
        m_preview->setContentsMargins(kSideInset, 0, kSideInset, 16);
        m_column->addWidget(m_preview);
    }

    // A new scroll area for every section, so each pane starts at its top.
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own for Tab, which would show nothing there: Tab goes from control
    // to control, and the area scrolls each into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(kSideInset, 0, kSideInset, 26);
    column->setSpacing(20);
    const auto outside = m_outside.find(section);
    m_pane = outside != m_outside.end() ? outside->second(holder) : buildPane(section, m_store, holder, m_parts);
    column->addWidget(m_pane);
    column->addStretch(1);
    m_scroll->setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget turns it on; the window's own ground shows
    m_column->addWidget(m_scroll, 1);
}

} // namespace corvane
