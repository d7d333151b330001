// A stand-in for the app in the broker's tests: sends one framed request to
// the broker's socket and prints the reply's body.
//
//   ostrel_test_client <socket> <request>
// Exit status: 0 with a reply, 3 when the broker closed without one,
// 4 when the socket could not be reached.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "common/BrokerFraming.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, argv[1], sizeof address.sun_path - 1);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return 4;

    // A refused request may be cut off; the reply is still read.
    const QByteArray request = ostrel::brokerFrame(QByteArrayView(argv[2]));
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += n;
    }

    ostrel::BrokerFrameReader reply(64 * 1024 * 1024);
    char buffer[65536];
    while (reply.status() == ostrel::BrokerFrameReader::Status::incomplete) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        reply.feed(QByteArrayView(buffer, n));
    }
    if (reply.status() != ostrel::BrokerFrameReader::Status::complete)
        return 3;
    std::fwrite(reply.body().constData(), 1, size_t(reply.body().size()), stdout);
    return 0;
}
