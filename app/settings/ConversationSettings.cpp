/*
 * Builds the column of groups for the conversation face: the detail level, how steps show and how
 * much moves. No control here is the source of truth. A click writes to Defaults, and the changed
 * signal for that key makes the control, or the text about it, read the stored value again, so a
 * change made elsewhere takes the same path. The steps and motion controls get this from
 * bindPreference, while the detail rows wire it by hand because each row stands for one value of a
 * shared key. The lambdas keep a reference to the Defaults passed in, so it has to outlive the
 * widgets.
 */
#include "settings/ConversationSettings.h"

#include "platform/Defaults.h"
#include "settings/PrefBindings.h"
#include "settings/Preferences.h"
#include "ui/HandCursor.h"
#include "ui/OptionCards.h"
#include "ui/PillPicker.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct ConversationSettingsTexts {
    Q_DECLARE_TR_FUNCTIONS(ConversationSettings)
};

// Makes one row per level, all tied to the same key. No button group keeps them exclusive: each
// row checks itself by comparing its own value with the stored one. With "steps" stored, the
// "result" and "all" rows get false and the "steps" row gets true.
SettingsGroup *detailGroup(platform::Defaults &defaults)
{
    auto *group = new SettingsGroup(
        ConversationSettingsTexts::tr("Detalle"),
        ConversationSettingsTexts::tr("Cada tarjeta puede ver más o menos desde su menú. Las claves "
                                      "de .env y los tokens nunca se muestran."));
    // QT_TRANSLATE_NOOP just marks the texts for extraction; the lookup happens in tr() when a row
    // is built. The context named in each macro has to match the one declared in
    // ConversationSettingsTexts, or the lookup finds nothing and the Spanish source text shows.
    const struct {
        const char *value, *title, *about;
    } levels[] = {
        {"result", QT_TRANSLATE_NOOP("ConversationSettings", "Resumen"),
         QT_TRANSLATE_NOOP("ConversationSettings", "Lo que te dice el agente y un renglón por cada grupo de pasos.")},
        {"steps", QT_TRANSLATE_NOOP("ConversationSettings", "Pasos"),
         QT_TRANSLATE_NOOP("ConversationSettings",
                           "Cada grupo con sus pasos en palabras: «Buscó «Product» · 12 archivos».")},
        {"all", QT_TRANSLATE_NOOP("ConversationSettings", "Todo"),
         QT_TRANSLATE_NOOP("ConversationSettings",
                           "Los comandos completos, lo que respondieron y lo que pensó el agente.")},
    };
    const QString key = Prefs::visualDetail().key;
    for (const auto &level : levels) {
        auto *choice = new DetailChoice(QString::fromLatin1(level.value), ConversationSettingsTexts::tr(level.title),
                                        ConversationSettingsTexts::tr(level.about));
        auto show = [choice, &defaults] {
            choice->setChecked(Prefs::visualDetail().read(defaults).toString() == choice->value());
        };
        show();
        // The row is the context object, so the connection ends with it and show never touches a
        // deleted row. The key is captured by value because the lambda outlives this function.
        QObject::connect(&defaults, &platform::Defaults::changed, choice, [show, key](const QString &changed) {
            if (changed == key)
                show();
        });
        // Listens to clicked and not to toggled: the setChecked call in show emits toggled but not
        // clicked, so following a stored change does not write it back.
        QObject::connect(choice, &QAbstractButton::clicked, choice,
                         [choice, key, &defaults] { defaults.setString(key, choice->value()); });
        group->addItem(choice);
    }
    return group;
}

SettingsGroup *stepsGroup(platform::Defaults &defaults)
{
    auto *group = new SettingsGroup(ConversationSettingsTexts::tr("Pasos"));
    auto *commands = new SelectMenu(Prefs::visualCommands().options);
    // This binding keeps a reference to the preference, which works because
    // Prefs::visualCommands() returns a static object. The switch below is copied into its binding
    // instead.
    bindPreference(commands, Prefs::visualCommands(), defaults);
    group->addItem(new SettingsRow(ConversationSettingsTexts::tr("Comandos"),
                                   ConversationSettingsTexts::tr("El comando detrás de cada paso"), {}, commands));
    auto *close = new PillToggle(ConversationSettingsTexts::tr("Cerrar los grupos terminados"));
    bindPreference(close, Prefs::visualCloseGroups, defaults);
    group->addItem(new SettingsRow(
        ConversationSettingsTexts::tr("Cerrar los grupos terminados"),
        ConversationSettingsTexts::tr("Así lo que te dice el agente queda a la vista. El grupo que corre siempre está "
                                      "abierto."),
        {}, close));
    return group;
}

SettingsGroup *motionGroup(platform::Defaults &defaults)
{
    auto *group = new SettingsGroup(
        ConversationSettingsTexts::tr("Movimiento"),
        ConversationSettingsTexts::tr("Con las animaciones del escritorio apagadas, o con "
                                      "«Ninguno», nada se mueve en ningún lado: solo hay fundidos "
                                      "cortos."));
    auto *picker = new PillPicker(Prefs::visualMotion().options);
    bindPreference(picker, Prefs::visualMotion(), defaults);
    group->addItem(new SettingsRow(ConversationSettingsTexts::tr("Mientras trabaja"), {}, {}, picker));

    // Under the picker, in the same group: what the chosen level does.
    auto *about = new ToneLabel({}, TextSize::small, QFont::Normal, BUI::text2);
    about->setObjectName(QStringLiteral("motionAbout"));
    about->setWordWrap(true);
    about->setContentsMargins(14, 10, 14, 10);
    const QString key = Prefs::visualMotion().key;
    // The raw stored string goes straight to motionAbout, which has a text for any value, so no
    // check is needed here.
    auto show = [about, key, &defaults] { about->setText(motionAbout(defaults.string(key))); };
    show();
    // The picker and this text do not know each other. A pick is stored first, and the change of
    // the key then updates the text, as it does for a change from another window.
    QObject::connect(&defaults, &platform::Defaults::changed, about, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
    group->addItem(about);
    return group;
}

} // namespace

QString motionAbout(const QString &motion)
{
    if (motion == u"full")
        return ConversationSettingsTexts::tr("Se animan el ícono de cada paso y el texto del que está corriendo.");
    if (motion == u"none")
        return ConversationSettingsTexts::tr("Nada se mueve. El paso que corre se distingue por su color.");
    // The calm level has no test of its own: any string other than "full" and "none", the empty
    // one included, ends here.
    return ConversationSettingsTexts::tr("Solo brilla el texto del paso que está corriendo.");
}

// The groups are made without a parent and get one when the layout takes them, so deleting the
// column deletes them all. With a null parent the caller owns the column.
QWidget *buildConversationSettings(platform::Defaults &defaults, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    layout->addWidget(detailGroup(defaults));
    layout->addWidget(stepsGroup(defaults));
    layout->addWidget(motionGroup(defaults));
    return column;
}

DetailChoice::DetailChoice(QString value, const QString &title, const QString &about, QWidget *parent)
    : QAbstractButton(parent), m_value(std::move(value)), m_radio(new Radio(this))
{
    // Needed before anyone calls setChecked, which a button that is not checkable ignores.
    setCheckable(true);
    // The button's own text is never set, since labels draw it, so assistive tools need the name
    // and description given here.
    setAccessibleName(title);
    setAccessibleDescription(about);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    HandCursor::install(this);
    // The mark follows the button's checked state through this signal. It is connected in the
    // constructor so that the first setChecked from detailGroup already reaches the mark.
    connect(this, &QAbstractButton::toggled, m_radio, &Radio::setOn);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    // Presses on the mark fall through to the row, so they count as clicks on the button. The
    // labels below get the same attribute.
    m_radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_radio, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new ToneLabel(title, TextSize::body, QFont::Medium);
    titleLabel->setObjectName(QStringLiteral("title"));
    auto *aboutLabel = new ToneLabel(about, TextSize::small, QFont::Normal, BUI::text2);
    aboutLabel->setWordWrap(true);
    for (QLabel *label : {static_cast<QLabel *>(titleLabel), static_cast<QLabel *>(aboutLabel)}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A button's children would draw in the button's text role, not the tone the label sets.
        label->setForegroundRole(QPalette::WindowText);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
}

// QAbstractButton leaves paintEvent pure virtual, so this override has to exist even though it
// draws nothing.
void DetailChoice::paintEvent(QPaintEvent *)
{
    // The children draw the row; the button only takes the clicks.
}

} // namespace corvane
