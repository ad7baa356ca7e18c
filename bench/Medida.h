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

} // namespace bench
