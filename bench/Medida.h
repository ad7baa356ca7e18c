#pragma once
// Wall time of a piece of work repeated in one process: median, minimum and maximum in
// milliseconds, for the benchmarks that print a ratio against a baseline run beside it.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace bench {

struct Medida {
    double mediana, menor, maior;
};

inline Medida mede(int repeticoes, const std::function<void()>& f)
{
    std::vector<double> t;
    for (int i = 0; i < repeticoes; ++i) {
        const auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return {t[t.size() / 2], t.front(), t.back()};
}

// Two pieces of work timed in turns (a, b, a, b, ...), so that the load of a shared machine
// falls on both alike: their medians, minima and maxima.
struct ParDeMedidas {
    Medida a, b;
};

inline ParDeMedidas medeEmPares(int repeticoes, const std::function<void()>& a, const std::function<void()>& b)
{
    std::vector<double> ta, tb;
    auto tempo = [](const std::function<void()>& f) {
        const auto inicio = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    };
    for (int i = 0; i < repeticoes; ++i) {
        ta.push_back(tempo(a));
        tb.push_back(tempo(b));
    }
    auto medida = [](std::vector<double>& t) {
        std::sort(t.begin(), t.end());
        return Medida{t[t.size() / 2], t.front(), t.back()};
    };
    return {medida(ta), medida(tb)};
}

} // namespace bench
