/*
 * Binds the port in the constructor, so the address is known before start() hands the listening
 * loop to a thread, which the destructor stops and joins.
 */
#include "tests/support/soap/LoopbackServer.h"

#include <chrono>
#include <stdexcept>
#include <string>

namespace korva::test {

LoopbackServer::LoopbackServer() : LoopbackServer(0) {}

LoopbackServer::LoopbackServer(int port)
{
    m_server.set_read_timeout(5, 0);
    m_server.set_write_timeout(5, 0);
    // One request per connection, so no idle kept-alive connection holds up the stop.
    m_server.set_keep_alive_max_count(1);
    if (port > 0) {
        if (!m_server.bind_to_port("127.0.0.1", port))
            throw std::runtime_error("loopback server: port " + std::to_string(port) + " on 127.0.0.1 is taken");
        m_port = port;
    } else {
        m_port = m_server.bind_to_any_port("127.0.0.1");
    }
    if (m_port <= 0)
        throw std::runtime_error("loopback server: no free port on 127.0.0.1");
}

LoopbackServer::~LoopbackServer()
{
    // The stop comes first, as the join waits for the listening loop to end.
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString LoopbackServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString LoopbackServer::url(const QString& path) const
{
    return base() + path;
}

void LoopbackServer::start()
{
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // Polls for about one second at most (500 times 2 ms), then returns either way.
    for (int i = 0; i < 500 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

} // namespace korva::test
