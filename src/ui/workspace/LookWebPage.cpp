/*
 * Pairs each script with its callback by a token that goes out with the request and comes back in
 * scriptDone(), and passes the engine's reports to the client while one is set.
 */
#include "workspace/LookWebPage.h"

namespace ostrel {

LookWebPage::LookWebPage(QObject* parent) : QObject(parent) {}

LookWebPage::~LookWebPage() = default;

void LookWebPage::runScript(const QString& script, int world, std::function<void(const QVariant&)> done)
{
    const int token = ++m_tokens;
    if (done)
        m_scripts.insert(token, std::move(done));
    emit scriptWanted(script, world, token);
}

void LookWebPage::scriptDone(int token, const QVariant& result)
{
    // Taken out before the call, so a second answer under the same token finds no callback.
    const auto done = m_scripts.take(token);
    if (done)
        done(result);
}

void LookWebPage::loadingReported(int status, int errorDomain, int errorCode, const QString& errorString)
{
    if (m_client)
        m_client->loadingChanged(status, errorDomain, errorCode, errorString);
}

void LookWebPage::renderProcessEnded()
{
    if (m_client)
        m_client->renderProcessEnded();
}

bool LookWebPage::allowsNavigation(const QUrl& url, int navigationType, bool isMainFrame) const
{
    // With no client, every navigation is refused.
    return m_client && m_client->allowsNavigation(url, navigationType, isMainFrame);
}

} // namespace ostrel
