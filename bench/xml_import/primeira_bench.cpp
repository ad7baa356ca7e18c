// Whole-process imports of the first mapping window, as a user runs them: `korva-host
// --import-xml DOC.xml` of a supplier NF-e 2.00 of 10, 100 and 500 items (each item its own
// material linked by the supplier's code) into a copy of the demo database, against
// xml_import_raw (pugixml and the SQLite C API writing the same rows into the same tables
// without triggers) on the same document, and against the third window importing the same
// items as an NF-e 4.00, in the same run. Each of at least five repetitions runs the three
// processes on fresh copies of their databases, in rotating order. It prints per size the
// median wall time with the smallest and largest and the ratios, then where the time goes:
// the host's start-up alone (a document refused at its first check), the import less it, and
// the phases of one import (load, mapping, save, hand-over) in this process. Targets: at most 10x the raw
// importer, 500 items at most 6x 100 items, at most 1.3x the third window; exit 2 when one
// is missed.
//
// Built a second time as xml_import_segunda_bench (KORVA_BENCH_SEGUNDA), the same measure of
// the second mapping window: the same items as an NF-e 3.10.
//
//   xml_import_primeira_bench [REPETITIONS] [KORVA-HOST]
//   xml_import_segunda_bench [REPETITIONS] [KORVA-HOST]
#include "bench/xml_import/ProcessosBench.h"
#include "tests/support/xml_import/DocumentosV1.h"

#include "xml_import/ImportacaoXmlAutomatica.h"
#include "bizdb/Session.h"

#include "platform/db/Database.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <string>

namespace {

namespace xt = korva::test::xml;
namespace x1 = korva::test::xml1;
using namespace processo_bench;
const int kTamanhosPrimeira[] = {10, 100, 500};

// The items both layouts carry: material BEN-n, 10 KG at 2 to 8 each.
std::vector<std::pair<QString, double>> itensDoDocumento(int itens)
{
    std::vector<std::pair<QString, double>> v;
    for (int i = 0; i < itens; ++i)
        v.emplace_back(QStringLiteral("BEN-%1").arg(i + 1), 2 + i % 7);
    return v;
}

[[maybe_unused]] QString documento200(int itens)
{
    x1::NFe n;
    n.numero = 71000 + itens;
    n.emitente = QStringLiteral("11222333000181");
    n.modFrete = QStringLiteral("9");
    n.itens.clear();
    double total = 0;
    int k = 0;
    for (const auto& [codigo, preco] : itensDoDocumento(itens)) {
        x1::Item it;
        it.cProd = codigo;
        it.xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(++k);
        it.uCom = QStringLiteral("KG");
        it.qCom = 10;
        it.vUnCom = preco;
        total += 10 * preco;
        n.itens.push_back(it);
    }
    const double metade = std::round(total * 50) / 100;
    n.volumes = {{QStringLiteral("CAIXA"), 10.0 * itens, 10.5 * itens}};
    n.duplicatas = {{QStringLiteral("001"), QDate::currentDate().addDays(30), metade},
                    {QStringLiteral("002"), QDate::currentDate().addDays(60), total - metade}};
    return x1::nfe200(n);
}

QString documento400(int itens)
{
    std::vector<xt::ItemNFe> v;
    double total = 0;
    int k = 0;
    for (const auto& [codigo, preco] : itensDoDocumento(itens)) {
        xt::ItemNFe it;
        it.cProd = codigo;
        it.xProd = QStringLiteral("MATERIAL DE EMBALAGEM %1").arg(++k);
        it.qCom = 10;
        it.vUnCom = preco;
        total += 10 * preco;
        v.push_back(it);
    }
    const QDate hoje = QDate::currentDate();
    const double metade = std::round(total * 50) / 100;
    return xt::nfe(72000 + itens, v, {{QStringLiteral("001"), hoje.addDays(30), metade}, {QStringLiteral("002"), hoje.addDays(60), total - metade}});
}

#ifdef KORVA_BENCH_SEGUNDA
// The second window's document: the third window's items as an NF-e 3.10.
QString documentoDaJanela(int itens)
{
    return documento400(itens).replace(QStringLiteral("versao=\"4.00\""), QStringLiteral("versao=\"3.10\""));
}
const char* const kJanela = "second window (NF-e 3.10)";
const char* const kCurta = "second window";
const char* const kArquivo = "nfe310-%1.xml";
#else
QString documentoDaJanela(int itens) { return documento200(itens); }
const char* const kJanela = "first window (NF-e 2.00)";
const char* const kCurta = "first window";
const char* const kArquivo = "nfe200-%1.xml";
#endif

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeticoes = std::max(5, argc > 1 ? std::atoi(argv[1]) : 5);
    const QString host = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(KORVA_HOST);
    const QString bruto = QStringLiteral(KORVA_RAW_IMPORTER);
    QTemporaryDir temporaria;
    const QDir dir(qEnvironmentVariable("KORVA_BENCH_DIR", temporaria.path()));
    const QString modelo = dir.filePath(QStringLiteral("modelo.db")), modeloBruto = dir.filePath(QStringLiteral("bruto-modelo.db"));
    preparaModelo(modelo);
    preparaBruto(modelo, modeloBruto);
    constexpr size_t n = std::size(kTamanhosPrimeira);
    std::vector<QString> docs200, docs400;
    for (int itens : kTamanhosPrimeira) {
        for (auto [lista, texto, nome] : {std::tuple{&docs200, documentoDaJanela(itens), QString::fromLatin1(kArquivo)},
                                          std::tuple{&docs400, documento400(itens), QStringLiteral("nfe400-%1.xml")}}) {
            lista->push_back(dir.filePath(nome.arg(itens)));
            QFile f(lista->back());
            f.open(QIODevice::WriteOnly);
            f.write(texto.toUtf8());
        }
    }
    const QStringList ambiente{QStringLiteral("KORVA_USER_NAME=KORVA"), QStringLiteral("KORVA_PASSWORD=")
                                   + qEnvironmentVariable("KORVA_BENCH_PASSWORD", QStringLiteral("bench-k")),
                               QStringLiteral("QT_QPA_PLATFORM=offscreen")};
    const QString copiaHost = dir.filePath(QStringLiteral("korva.db")), copiaBruto = dir.filePath(QStringLiteral("bruto.db"));
    // The host's fixed cost: start-up, login, the module and the database opened, and a
    // document refused at its first check (no XML), nothing written.
    const QString vazio = dir.filePath(QStringLiteral("vazio.xml"));
    {
        QFile f(vazio);
        f.open(QIODevice::WriteOnly);
        f.write("nada");
    }
    std::vector<double> partida, partidaCpu;
    for (int rep = 0; rep < repeticoes; ++rep) {
        copia(modelo, copiaHost);
        const Tempo r = roda({host, QStringLiteral("--database"), copiaHost, QStringLiteral("--import-xml"), vazio}, ambiente);
        partida.push_back(r.parede);
        partidaCpu.push_back(r.cpu);
    }
    // [size][0 first window, 1 third window, 2 raw]: wall and CPU times
    std::vector<std::array<std::vector<double>, 3>> t(n), cpu(n);
    for (int rep = 0; rep < repeticoes; ++rep)
        for (size_t k = 0; k < n; ++k)
            for (int passo = 0; passo < 3; ++passo) {
                const int lado = (passo + rep) % 3;
                Tempo r;
                if (lado == 2) {
                    copia(modeloBruto, copiaBruto);
                    r = roda({bruto, copiaBruto, docs200[k]}, {});
                } else {
                    copia(modelo, copiaHost);
                    r = roda({host, QStringLiteral("--database"), copiaHost, QStringLiteral("--import-xml"),
                              lado == 0 ? docs200[k] : docs400[k]},
                             ambiente);
                }
                if (r.status != 0) {
                    std::fprintf(stderr, "%s of %d items ended with %d\n",
                                 lado == 2 ? "xml_import_raw" : lado == 0 ? kJanela : "korva-host --import-xml (NF-e 4.00)",
                                 kTamanhosPrimeira[k], r.status);
                    return 1;
                }
                t[k][size_t(lado)].push_back(r.parede);
                cpu[k][size_t(lado)].push_back(r.cpu);
            }
    std::printf("%d repetitions, whole processes (wall ms: median [min - max])\n", repeticoes);
    std::printf("%-6s %28s %28s %28s %9s %9s\n", "items", kJanela, "third window (NF-e 4.00)", "raw importer",
                "vs raw", "vs third");
    std::vector<std::array<Medida, 3>> m(n);
    bool ok = true;
    for (size_t k = 0; k < n; ++k) {
        for (int l = 0; l < 3; ++l)
            m[k][size_t(l)] = mede(t[k][size_t(l)]);
        const double vsRaw = m[k][0].mediana / m[k][2].mediana, vsTerceira = m[k][0].mediana / m[k][1].mediana;
        ok = ok && vsRaw <= 10 && vsTerceira <= 1.3;
        std::printf("%-6d %10.1f [%7.1f - %7.1f] %10.1f [%7.1f - %7.1f] %10.1f [%7.1f - %7.1f] %8.2fx %8.2fx\n",
                    kTamanhosPrimeira[k], m[k][0].mediana, m[k][0].minimo, m[k][0].maximo, m[k][1].mediana, m[k][1].minimo,
                    m[k][1].maximo, m[k][2].mediana, m[k][2].minimo, m[k][2].maximo, vsRaw, vsTerceira);
    }
    // Under load the wall times swing by half; the CPU of each process (user + system) is steadier.
    std::printf("CPU ms, median [min - max]:\n");
    for (size_t k = 0; k < n; ++k) {
        const Medida a = mede(cpu[k][0]), b = mede(cpu[k][1]), c = mede(cpu[k][2]);
        std::printf("%-6d %10.1f [%7.1f - %7.1f] %10.1f [%7.1f - %7.1f] %10.1f [%7.1f - %7.1f] %8.2fx %8.2fx\n",
                    kTamanhosPrimeira[k], a.mediana, a.minimo, a.maximo, b.mediana, b.minimo, b.maximo, c.mediana, c.minimo,
                    c.maximo, a.mediana / c.mediana, a.mediana / b.mediana);
    }
    const Medida p = mede(partida), pc = mede(partidaCpu);
    std::printf("korva-host start-up alone (a document refused at once): %.1f [%.1f - %.1f] ms, CPU %.1f [%.1f - %.1f] ms\n",
                p.mediana, p.minimo, p.maximo, pc.mediana, pc.minimo, pc.maximo);
    std::printf("%-6s %26s %12s\n", "items", (std::string(kCurta) + " less start-up").c_str(), "vs raw");
    for (size_t k = 0; k < n; ++k)
        std::printf("%-6d %26.1f %11.2fx\n", kTamanhosPrimeira[k], m[k][0].mediana - p.mediana,
                    (m[k][0].mediana - p.mediana) / m[k][2].mediana);
    const double escala = m[2][0].mediana / m[1][0].mediana;
    ok = ok && escala <= 6;
    std::printf("500 items against 100: %.2fx (at most 6); against the raw importer at most 10x; against the third window "
                "at most 1.3x\n", escala);

    // Where the time of one import goes, in this process, on a fresh copy per size.
    std::printf("in-process phases of the %s (ms): load, mapping, save, hand-over\n", kCurta);
    for (size_t k = 0; k < n; ++k) {
        copia(modelo, copiaHost);
        auto conn = bizdb::open(copiaHost);
        conn->session().user = QStringLiteral("KORVA");
        conn->session().uid = 1;
        bizdb::setSessionCompany(*conn, 1);
        conn->execute(QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;"));
        platform::db::Database banco(QStringLiteral("Data_Base"));
        banco.setFile(copiaHost);
        banco.adopt(conn.get());
        QFile f(docs200[k]);
        f.open(QIODevice::ReadOnly);
        const auto r = xml_import::ImportaDocumento(QString::fromUtf8(f.readAll()), 1);
        if (!r.erros.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(r.erros.join(u'\n')));
            return 1;
        }
        std::printf("%-6d %8.1f %8.1f %8.1f %8.1f\n", kTamanhosPrimeira[k], r.msCarga, r.msMapeamento, r.msGravacao, r.msFechamento);
    }
    return ok ? 0 : 2;
}
