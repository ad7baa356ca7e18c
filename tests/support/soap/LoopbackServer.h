#pragma once
// An HTTP server on 127.0.0.1 (a free port) that answers on a thread of its own for the
// life of the object; tests give it handlers and read what it received.
#include <httplib.h>

#include <QString>

#include <thread>

namespace korva::test {

class LoopbackServer {
public:
    LoopbackServer();
    explicit LoopbackServer(int port);   // that port on 127.0.0.1; 0 any free one
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return m_server; }
    int port() const { return m_port; }
    QString base() const;                   // "http://127.0.0.1:<port>"
    QString url(const QString& path) const;

    // Handlers are added before start(); start() returns once the server listens.
    void start();

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace korva::test
