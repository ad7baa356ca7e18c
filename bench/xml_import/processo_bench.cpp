// Whole-process imports, as a user runs them: `korva-host --import-xml DOC.xml` of a supplier
// NF-e 4.00 of 100 and 500 items (each item its own material linked by the supplier's code)
// into a copy of the demo database, against xml_import_raw, which reads the same document
// with pugixml and writes the same rows with the SQLite C API into the same tables without
// triggers, in the same run. Each of at least five paired repetitions runs both processes
// on fresh copies of their databases, in alternating order. It prints per size the median
// wall time with the smallest and largest, the host's CPU time, the ratios, and the ratio of
// the cost of each further item (from 100 to 500). Targets: at most 10x at 100 items, 8x at
// 500, 5x per further item; exit 2 when one is missed.
//
//   xml_import_process_bench [REPETITIONS] [KORVA-HOST]
#include "bench/xml_import/MateriaisBench.h"
#include "bench/xml_import/ProcessosBench.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>


namespace {

using namespace processo_bench;
const int kTamanhos[] = {100, 500};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int repeticoes = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    const QString host = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KORVA_HOST);
    const QString bruto = QStringLiteral(KORVA_RAW_IMPORTER);
    // KORVA_BENCH_DIR keeps the databases and documents there, for a profile of one run.
    QTemporaryDir temporaria;
    const QDir dir(qEnvironmentVariable("KORVA_BENCH_DIR", temporaria.path()));
    const QString modelo = dir.filePath(QStringLiteral("modelo.db")), modeloBruto = dir.filePath(QStringLiteral("bruto-modelo.db"));
    preparaModelo(modelo);
    preparaBruto(modelo, modeloBruto);
    QStringList docs;
    for (int n : kTamanhos) {
        docs << dir.filePath(QStringLiteral("nfe-%1.xml").arg(n));
        QFile f(docs.back());
        f.open(QIODevice::WriteOnly);
        f.write(documentoDoBenchmark(n).toUtf8());
    }
    const QStringList ambiente{QStringLiteral("KORVA_USER_NAME=KORVA"), QStringLiteral("KORVA_PASSWORD=")
                                   + qEnvironmentVariable("KORVA_BENCH_PASSWORD", QStringLiteral("bench-k")),
                               QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString copiaHost = dir.filePath(QStringLiteral("korva.db")), copiaBruto = dir.filePath(QStringLiteral("bruto.db"));
    std::vector<std::vector<double>> importa(std::size(kTamanhos)), cpu(std::size(kTamanhos)), raw(std::size(kTamanhos));
    for (int rep = 0; rep < repeticoes; ++rep)
        for (size_t k = 0; k < std::size(kTamanhos); ++k)
            for (int lado = 0; lado < 2; ++lado) {
                const bool primeiroHost = rep % 2 == 0;
                if ((lado == 0) == primeiroHost) {
                    copia(modelo, copiaHost);
                    const Tempo t = roda({host, QStringLiteral("--database"), copiaHost, QStringLiteral("--import-xml"), docs[int(k)]},
                                         ambiente);
                    if (t.status != 0) {
                        std::fprintf(stderr, "korva-host --import-xml of %d items ended with %d\n", kTamanhos[k], t.status);
                        return 1;
                    }
                    importa[k].push_back(t.parede);
                    cpu[k].push_back(t.cpu);
                } else {
                    copia(modeloBruto, copiaBruto);
                    const Tempo t = roda({bruto, copiaBruto, docs[int(k)]}, {});
                    if (t.status != 0) {
                        std::fprintf(stderr, "xml_import_raw of %d items ended with %d\n", kTamanhos[k], t.status);
                        return 1;
                    }
                    raw[k].push_back(t.parede);
                }
            }
    std::printf("%d paired repetitions, whole processes (wall ms: median [min - max])\n", repeticoes);
    std::printf("%-6s %28s %12s %28s %8s\n", "items", "korva-host --import-xml", "host CPU", "raw importer", "ratio");
    std::vector<Medida> mi, mr;
    for (size_t k = 0; k < std::size(kTamanhos); ++k) {
        mi.push_back(mede(importa[k]));
        mr.push_back(mede(raw[k]));
        std::printf("%-6d %10.1f [%7.1f - %7.1f] %12.1f %10.1f [%7.1f - %7.1f] %7.1fx\n", kTamanhos[k], mi[k].mediana, mi[k].minimo,
                    mi[k].maximo, mede(cpu[k]).mediana, mr[k].mediana, mr[k].minimo, mr[k].maximo, mi[k].mediana / mr[k].mediana);
    }
    const double extras = kTamanhos[1] - kTamanhos[0];
    const double porItemHost = (mi[1].mediana - mi[0].mediana) / extras, porItemBruto = (mr[1].mediana - mr[0].mediana) / extras;
    const double razaoItem = porItemBruto > 0 ? porItemHost / porItemBruto : 0;
    std::printf("each further item: %.3f ms against %.3f ms: %.1fx\n", porItemHost, porItemBruto, razaoItem);
    const double r100 = mi[0].mediana / mr[0].mediana, r500 = mi[1].mediana / mr[1].mediana;
    std::printf("targets: 100 items %.1fx (at most 10), 500 items %.1fx (at most 8), per item %.1fx (at most 5)\n", r100, r500,
                razaoItem);
    return r100 <= 10 && r500 <= 8 && razaoItem <= 5 ? 0 : 2;
}
