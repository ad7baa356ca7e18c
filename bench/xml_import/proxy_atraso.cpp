// A TCP proxy on 127.0.0.1 that delays what goes each way by the same time, as an office
// network between a workstation and its server does: what the proxy reads from one side is
// written to the other once the delay has passed. For the benchmarks only.
//
//   bench_delay_proxy LISTEN-PORT TARGET-PORT DELAY-MICROSECONDS LIFETIME-SECONDS [COUNTS-FILE]
//
// With COUNTS-FILE, each connection that ends appends a line there: how many times the client
// sent and then waited for the server ("round trips": chunks that went to the server after
// one came back, or the first), and the chunks each way.
// It prints "ready" once it listens and ends by itself after LIFETIME-SECONDS (at most 3600),
// or when its parent ends (it is then adopted by another process).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One direction of one connection: what is read waits until its time has come and is written
// whole, then the next is read. A chunk that came meanwhile is stamped when read (up to one
// delay late): the traffic of a database session is question and answer, where nothing comes
// meanwhile; a hand-off between a reader and a writer thread cost more on a loaded machine
// (1.38 ms a round trip for 1.0 asked).
struct Sentido {
    int de, para;
    std::chrono::microseconds atraso;
    std::chrono::microseconds cedo{0};
    std::atomic<long>* outro = nullptr;   // chunks of the other way, for the round trips
    std::atomic<long> meus{0};
    long idas = 0, visto = -1;

    void roda()
    {
        ::prctl(PR_SET_TIMERSLACK, 1UL);   // wake on time, not up to 50 us late
        char buf[65536];
        for (;;) {
            const ssize_t n = ::read(de, buf, sizeof buf);
            if (n <= 0) break;
            ++meus;
            if (outro) {
                const long o = outro->load();
                if (o != visto) ++idas;
                visto = o;
            }
            // The sleep wakes late on a loaded machine: it aims early by the lateness seen so
            // far, so that on the average the delay is the one asked.
            const auto alvo = Clock::now() + atraso;
            std::this_thread::sleep_until(alvo - cedo);
            cedo += std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - alvo) / 8;
            cedo = std::clamp(cedo, std::chrono::microseconds(0), atraso);
            ssize_t feito = 0;
            while (feito < n) {
                const ssize_t w = ::write(para, buf + feito, size_t(n - feito));
                if (w <= 0) {
                    ::shutdown(de, SHUT_RD);
                    return;
                }
                feito += w;
            }
        }
        ::shutdown(para, SHUT_WR);
    }
};

const char* contagens = nullptr;
std::mutex contando;

void liga(int cliente, int portaAlvo, std::chrono::microseconds atraso)
{
    const int servidor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(portaAlvo));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(servidor, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(servidor);
        ::close(cliente);
        return;
    }
    const int um = 1;
    for (int s : {cliente, servidor}) ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    Sentido ida{cliente, servidor, atraso}, volta{servidor, cliente, atraso};
    ida.outro = &volta.meus;
    std::thread t[2] = {std::thread(&Sentido::roda, &ida), std::thread(&Sentido::roda, &volta)};
    for (auto& x : t) x.join();
    ::close(servidor);
    ::close(cliente);
    if (contagens) {
        std::lock_guard<std::mutex> l(contando);
        if (FILE* f = std::fopen(contagens, "a")) {
            std::fprintf(f, "%ld %ld %ld\n", ida.idas, ida.meus.load(), volta.meus.load());
            std::fclose(f);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s LISTEN-PORT TARGET-PORT DELAY-MICROSECONDS LIFETIME-SECONDS [COUNTS-FILE]\n", argv[0]);
        return 2;
    }
    const int porta = std::atoi(argv[1]), alvo = std::atoi(argv[2]);
    const std::chrono::microseconds atraso(std::atol(argv[3]));
    if (argc == 6) contagens = argv[5];
    const int vida = std::min(3600, std::max(1, std::atoi(argv[4])));
    const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    ::setsockopt(escuta, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta, 64) != 0) {
        std::perror("bench_delay_proxy");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    const pid_t pai = ::getppid();
    const auto ate = Clock::now() + std::chrono::seconds(vida);
    while (Clock::now() < ate && ::getppid() == pai) {
        pollfd p{escuta, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        const int c = ::accept(escuta, nullptr, nullptr);
        if (c >= 0) std::thread(liga, c, alvo, atraso).detach();
    }
    return 0;
}
