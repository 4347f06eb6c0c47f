/*
 * Checks ActivityView at two levels. The static url and outcome functions run against tables of
 * inputs and exact results, with no widget involved. The widget tests build a view on the
 * fixture's store, push an endpoint or a phase into that store, and wait until the view has
 * followed before they read its state, labels or images. They stay with the connecting and failed
 * states, so no page has to load.
 */
#include "shell/ActivityView.h"

#include "../store/StoreFixture.h"
#include "../ui/Render.h"
#include "WholeText.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The next page is itself an address inside a query value, so its ?, = and & must arrive
// percent-encoded. Left bare, the & before lang and look would end the value and make them
// parameters of the login path. The second case also has a base ending in a slash, which must
// still give /base/login with a single slash.
TEST(ActivityRulesTest, LoginAddressCarriesTheTokenAndTheWholeNextPage)
{
    struct Case {
        const char *base, *token, *look, *lang, *expected;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:4000", "t0k", "dark", "es",
         "http://127.0.0.1:4000/login?token=t0k&next=%2F%3Factivity%3D1%26lang%3Des%26look%3Ddark"},
        {"https://runner.example/base/", "a b&c=d", "light", "en",
         "https://runner.example/base/login?token=a%20b%26c%3Dd&next=%2F%3Factivity%3D1%26lang%3Den%26look%3Dlight"},
    };
    for (const Case &c : cases) {
        const Endpoint endpoint(QUrl(QString::fromLatin1(c.base)), QString::fromLatin1(c.token));
        const QUrl url = ActivityView::url(endpoint, QString::fromLatin1(c.look), QString::fromLatin1(c.lang));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
        // What the runner reads back.
        const QUrlQuery query(url);
        // QUrlQuery splits at & before it decodes, so the token "a b&c=d" comes back whole only
        // because it was written as a%20b%26c%3Dd.
        EXPECT_EQ(query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QString::fromLatin1(c.token));
        EXPECT_EQ(query.queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded),
                  QStringLiteral("/?activity=1&lang=%1&look=%2")
                      .arg(QString::fromLatin1(c.lang), QString::fromLatin1(c.look)));
    }
}

TEST(ActivityRulesTest, LoadReportsBecomeProblemsOrClearThem)
{
    using I = QWebEngineLoadingInfo;
    using K = ActivityView::Outcome::Kind;
    struct Case {
        const char *name;
        I::LoadStatus status;
        I::ErrorDomain domain;
        int code;
        ActivityView::Outcome outcome;
    };
    // The web engine's own words for a network failure are English codes: the user reads the cause in Spanish.
    const QString engineText = QStringLiteral("net::ERR_CONNECTION_REFUSED");
    // The status alone does not settle the outcome. A 401 page that finished loading clears the
    // problem, while a failed load with 401 reports the number. Within InternalErrorDomain the
    // code decides: -3, a load replaced by a newer one, gives the empty outcome, and -2 gives the
    // general message.
    const std::vector<Case> cases = {
        {"started", I::LoadStartedStatus, I::NoErrorDomain, 0, {}},
        {"finished", I::LoadSucceededStatus, I::HttpStatusCodeDomain, 200, {K::clear, {}}},
        {"finished error page", I::LoadSucceededStatus, I::HttpStatusCodeDomain, 401, {K::clear, {}}},
        {"cancelled by a newer load", I::LoadFailedStatus, I::InternalErrorDomain, -3, {}},
        {"stopped", I::LoadStoppedStatus, I::NoErrorDomain, 0, {}},
        {"http status", I::LoadFailedStatus, I::HttpErrorDomain, 401, {K::fail, "Corvane respondió 401."}},
        {"refused", I::LoadFailedStatus, I::ConnectionErrorDomain, -102, {K::fail, "No se pudo conectar con Corvane."}},
        {"timed out",
         I::LoadFailedStatus,
         I::ConnectionErrorDomain,
         -118,
         {K::fail, "Se agotó el tiempo de espera de la solicitud."}},
        {"connection cut",
         I::LoadFailedStatus,
         I::ConnectionErrorDomain,
         -101,
         {K::fail, "Se cortó la conexión con Corvane."}},
        {"unknown host", I::LoadFailedStatus, I::DnsErrorDomain, -105, {K::fail, "No se encontró el servidor."}},
        {"certificate",
         I::LoadFailedStatus,
         I::CertificateErrorDomain,
         -202,
         {K::fail, "El certificado del servidor no es válido."}},
        {"anything else", I::LoadFailedStatus, I::InternalErrorDomain, -2, {K::fail, "No se pudo cargar la página."}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActivityView::outcome(c.status, c.domain, c.code, engineText), c.outcome) << c.name;
}

// Finds the first retry button that would show if the view did, or null. isVisibleTo asks about
// the button relative to the view, so this also works on a view that was never shown, where
// isVisible would be false.
QAbstractButton *retry(QWidget &view)
{
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Reintentar") && button->isVisibleTo(&view))
            return button;
    }
    return nullptr;
}

using ActivityViewTest = StoreTest;

TEST_F(ActivityViewTest, ConnectingAndAFailedConnectionNeedNoWebView)
{
    ActivityView view(*store);
    EXPECT_EQ(view.shows(), ActivityView::Shows::connecting);
    EXPECT_FALSE(view.webView());

    // A failed phase shows its problem even while an endpoint is still known.
    FakeRunner runner;
    // The endpoint goes in before the phase, so the view has an address it could load when the
    // failure arrives.
    store->setEndpoint(runner.endpoint());
    store->setPhase(
        Phase::failed(QStringLiteral("Corvane no respondió a tiempo.\nSe vuelve a intentar solo en unos segundos.")));
    ASSERT_TRUE(waitUntil([&] { return view.shows() == ActivityView::Shows::failed; }));
    EXPECT_FALSE(view.webView());
    view.resize(640, 520);
    shot(&view, false, QStringLiteral("activity-failed"));
    ASSERT_TRUE(retry(view));
}

// A runner that cannot start says why in a column of its own width, at every size of the page.
TEST_F(ActivityViewTest, AProblemShowsItsWholeMessageAtEverySize)
{
    // From one short sentence to two lines with a long path, which offers no spaces to wrap at.
    const QString messages[] = {
        u"No responde."_qs,
        u"Corvane no pudo arrancar. Revisa ~/.local/state/corvane/runner.log."_qs,
        u"Corvane no pudo arrancar. Revisa /tmp/corvane-try.Xy12Ab/state/corvane/runner.log.\n"
        "Se vuelve a intentar solo en unos segundos, y si sigue sin responder, revisa el registro."_qs,
    };
    ActivityView view(*store);
    view.show();
    for (const QString &message : messages) {
        store->setPhase(Phase::failed(message));
        ASSERT_TRUE(waitUntil([&] { return labelWith(view, message); }));
        for (const QSize size : {QSize(640, 520), QSize(1000, 700), QSize(1500, 900)}) {
            view.resize(size);
            // The resize has to reach the layout before the texts are measured, or the checks
            // would see the previous size.
            runQueued();
            const std::string what = std::to_string(size.width()) + " wide, " + message.left(20).toStdString();
            expectWhole(view, labelWith(view, message), what);
            expectWhole(view, labelWith(view, u"No se pudo conectar con este equipo"_qs), what);
            EXPECT_TRUE(textsWhole(&view)) << what;
        }
        // Another message after the first: the same page, a new text.
        store->setPhase(Phase::connecting());
    }
    // The loop leaves the phase at connecting, so the longest message is set again and awaited
    // before the images are taken.
    store->setPhase(Phase::failed(messages[2]));
    ASSERT_TRUE(waitUntil([&] { return labelWith(view, messages[2]); }));
    view.resize(640, 520);
    runQueued();
    shot(&view, false, u"activity-failed-long"_qs);
    shot(&view, true, u"activity-failed-long"_qs);
}

} // namespace
} // namespace corvane::test
