#pragma once
// LookOrders: turns the pictures of the Workspace that a server on this
// machine asks for into orders for the app's look maker: the backdrop the
// look is drawn over and the delivery of its outcome back to the server.
// Owned by its OstrelStore (plain, not seen by views), which it sees through
// its context; main thread only.

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "common/Result.h"
#include "model/ServerSettings.h"
#include "model/WorkspaceRecords.h"
#include "store/StoreContext.h"
#include "store/StoreServices.h"

namespace ostrel {

class OstrelClient;
struct LookRequest;

class LookOrders {
public:
    // What the look orders see of their store.
    class Context : public StoreContext {
    public:
        virtual const std::optional<WorkspaceInfo>& workspace() const = 0;
        virtual const ServerSettings& settings() const = 0;
        // Where the custom background picture is loaded from; none without one.
        virtual std::optional<QUrl> makeBackgroundURL() const = 0;

    protected:
        ~Context() override = default;
    };

    explicit LookOrders(const Context& context) : m_context(context) {}

    // Draws the picture of the Workspace the server asked for and posts it
    // back; without a client, a look maker or a Workspace nothing is drawn.
    void start(const LookRequest& request);
    // Where the background picture lies in a look's frame.
    static QRectF placeLookPicture(const LookJob& job, const std::optional<LookPlace>& place);

private:
    static QCoro::Task<std::optional<QImage>> drawBackdrop(ServerSettings settings, std::optional<QUrl> background,
                                                           bool dark, LookRenderer* renderer, LookJob job,
                                                           std::optional<LookPlace> place);
    static QCoro::Task<> postResult(QPointer<OstrelClient> client, QString lookId, bool dark,
                                    Result<QByteArray, QString> outcome);

    const Context& m_context;
};

} // namespace ostrel
