// Stands in for the app in the broker link's test: asks the broker beside it
// for "status" through the real link and prints the result (status 0) or the
// failure's sentence (status 1).

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTimer>

#include <cstdio>

#include "platform/linux/BrokerClient.h"

using namespace ostrel;

namespace {

QCoro::Task<> ask(BrokerClient* client)
{
    QJsonObject request;
    request.insert(QStringLiteral("method"), QStringLiteral("status"));
    auto reply = co_await client->send(std::move(request));
    if (reply) {
        std::fputs(QJsonDocument(reply.value().toObject()).toJson(QJsonDocument::Compact).constData(), stdout);
        QCoreApplication::exit(0);
    } else {
        std::fputs(reply.error().message.toUtf8().constData(), stdout);
        QCoreApplication::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    BrokerClient client(BrokerClient::liveOptions(true, QCoreApplication::applicationDirPath()));
    QTimer::singleShot(0, &app, [&client] { ask(&client); });
    return app.exec();
}
