// incoming_invoice_list_minimal DATABASE LIST.sql SHOT.png [ROWS [USER]]: the plain way of
// opening the incoming-invoice list, the baseline of incoming_invoice_list_open_bench. A
// minimal Qt program: it runs the list's own SQL (as the layer prepared it, with its values)
// through the SQLite C API into a table model holding the values, shows it in a QTableView
// and writes the picture of the window, as `korva-host --screenshot` does. The functions the SQL calls are
// written the plain way, so that it selects the rows the list shows: with ROWS, a run that
// selects another number of rows ends with 3. Exit 0 when the picture is written.
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QAbstractTableModel>
#include <QTableView>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* g_usuarioMinimo = "KORVA";

bool nuloMinimo(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

bool numericoMinimo(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Equal as DECODE compares: NULL matches NULL, numbers by value, texts byte by byte.
bool mesmoValorMinimo(sqlite3_value* a, sqlite3_value* b)
{
    if (nuloMinimo(a) || nuloMinimo(b))
        return nuloMinimo(a) && nuloMinimo(b);
    if (numericoMinimo(a) || numericoMinimo(b))
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    return sqlite3_value_bytes(a) == sqlite3_value_bytes(b)
           && std::memcmp(sqlite3_value_text(a), sqlite3_value_text(b), size_t(sqlite3_value_bytes(a))) == 0;
}

void decodeMinimo(sqlite3_context* c, int n, sqlite3_value** v)
{
    int i = 1;
    for (; i + 1 < n; i += 2)
        if (mesmoValorMinimo(v[0], v[i])) {
            sqlite3_result_value(c, v[i + 1]);
            return;
        }
    if (i < n)
        sqlite3_result_value(c, v[i]);
    else
        sqlite3_result_null(c);
}

void concatMinimo(sqlite3_context* c, int n, sqlite3_value** v)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        if (!nuloMinimo(v[i]))
            s.append(reinterpret_cast<const char*>(sqlite3_value_text(v[i])), size_t(sqlite3_value_bytes(v[i])));
    sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Dates are day numbers counted from 30/12/1899 with the time of day as the fraction.
void diaCivilMinimo(long dias, int& a, int& m, int& d)
{
    long z = dias - 25569 + 719468;   // days from 01/03/0000 of the proleptic calendar
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    a = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

long diasCivisMinimo(int a, int m, int d)
{
    a -= m <= 2;
    const long era = (a >= 0 ? a : a - 399) / 400;
    const long yoe = a - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569;
}

// TO_DATE('DD/MM/YYYY', ...), the one form the list's SQL uses.
void toDateMinimo(sqlite3_context* c, int, sqlite3_value** v)
{
    int d = 0, m = 0, a = 0;
    if (nuloMinimo(v[0]) || std::sscanf(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), "%d/%d/%d", &d, &m, &a) != 3) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_double(c, double(diasCivisMinimo(a, m, d)));
}

// ORA_DATE_TO_CHAR(date, 'DD/MM/YYYY HH24:MI'), the one form the list's SQL uses.
void dataParaTextoMinimo(sqlite3_context* c, int, sqlite3_value** v)
{
    if (nuloMinimo(v[0])) {
        sqlite3_result_null(c);
        return;
    }
    const double dia = sqlite3_value_double(v[0]);
    const double inteiro = std::floor(dia);
    int a = 0, m = 0, d = 0;
    diaCivilMinimo(long(inteiro), a, m, d);
    const int minutos = int(std::lround((dia - inteiro) * 1440.0));
    char texto[32];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d %02d:%02d", d, m, a, minutos / 60 % 24, minutos % 60);
    sqlite3_result_text(c, texto, -1, SQLITE_TRANSIENT);
}

void usuarioMinimo(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_text(c, g_usuarioMinimo, -1, SQLITE_STATIC); }

void umMinimo(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_int(c, 1); }

// Any other function (number comparisons, descriptions): the first value that is not NULL.
void primeiroNaoNulo(sqlite3_context* c, int n, sqlite3_value** v)
{
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(v[i]) != SQLITE_NULL) {
            sqlite3_result_value(c, v[i]);
            return;
        }
    sqlite3_result_null(c);
}

void registraFuncaoMinima(sqlite3* h, const QByteArray& nome)
{
    using Funcao = void (*)(sqlite3_context*, int, sqlite3_value**);
    const Funcao f = nome == "DECODE"                     ? decodeMinimo
                     : nome == "ORA_CONCAT"               ? concatMinimo
                     : nome == "TO_DATE"                  ? toDateMinimo
                     : nome == "ORA_DATE_TO_CHAR"         ? dataParaTextoMinimo
                     : nome == "ORA_USER"                 ? usuarioMinimo
                     : nome == "KORVA__PERMISSAO_EMPRESA" ? umMinimo
                                                          : primeiroNaoNulo;
    const int fixa = nome == "ORA_USER" ? 0 : SQLITE_DETERMINISTIC;   // as the layer registers them
    sqlite3_create_function(h, nome.constData(), -1, SQLITE_UTF8 | fixa, nullptr, f, nullptr, nullptr);
}

// The rows as they came, one cell per value, row after row: numbers as they are, texts as
// their UTF-8 bytes in one buffer, turned into QString only for the cells painted.
struct ModeloMinimo : QAbstractTableModel {
    struct Celula {
        int tipo = SQLITE_NULL;
        qint64 inteiro = 0;   // SQLITE_INTEGER; the text's offset for SQLITE_TEXT
        double real = 0;      // SQLITE_FLOAT
        int bytes = 0;        // SQLITE_TEXT
    };
    int colunas = 0;
    QStringList titulos;
    std::vector<Celula> celulas;
    std::string textos;
    int rowCount(const QModelIndex&) const override { return colunas ? int(celulas.size() / size_t(colunas)) : 0; }
    int columnCount(const QModelIndex&) const override { return colunas; }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        if (papel != Qt::DisplayRole)
            return {};
        const Celula& c = celulas[size_t(i.row()) * size_t(colunas) + size_t(i.column())];
        switch (c.tipo) {
        case SQLITE_INTEGER: return qlonglong(c.inteiro);
        case SQLITE_FLOAT: return c.real;
        case SQLITE_TEXT: return QString::fromUtf8(textos.data() + c.inteiro, c.bytes);
        default: return {};
        }
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (papel != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(titulos.value(secao)) : QVariant(secao + 1);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6)
        return 2;
    const long linhasEsperadas = argc > 4 ? std::atol(argv[4]) : -1;
    if (argc > 5)
        g_usuarioMinimo = argv[5];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray sql = f.readAll();
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* st = nullptr;
    for (int tentativa = 0; tentativa < 32; ++tentativa) {
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK)
            break;
        const QByteArray erro(sqlite3_errmsg(h));
        if (!erro.startsWith("no such function: "))
            return 1;
        registraFuncaoMinima(h, erro.mid(18));
    }
    if (!st)
        return 1;
    ModeloMinimo modelo;
    const int colunas = sqlite3_column_count(st);
    modelo.colunas = colunas;
    for (int c = 0; c < colunas; ++c)
        modelo.titulos << QString::fromUtf8(sqlite3_column_name(st, c));
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < colunas; ++c) {
            ModeloMinimo::Celula celula;
            celula.tipo = sqlite3_column_type(st, c);
            if (celula.tipo == SQLITE_INTEGER)
                celula.inteiro = sqlite3_column_int64(st, c);
            else if (celula.tipo == SQLITE_FLOAT)
                celula.real = sqlite3_column_double(st, c);
            else if (celula.tipo != SQLITE_NULL) {
                celula.tipo = SQLITE_TEXT;
                const auto* texto = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                celula.inteiro = qint64(modelo.textos.size());
                celula.bytes = sqlite3_column_bytes(st, c);
                modelo.textos.append(texto, size_t(celula.bytes));
            }
            modelo.celulas.push_back(celula);
        }
    sqlite3_finalize(st);
    sqlite3_close(h);
    if (linhasEsperadas >= 0 && modelo.rowCount({}) != linhasEsperadas) {
        std::fprintf(stderr, "the list's SQL selected %d rows, the list shows %ld\n", modelo.rowCount({}), linhasEsperadas);
        return 3;
    }
    QTableView tabela;
    tabela.setModel(&modelo);
    tabela.resize(1366, 768);
    tabela.show();
    QCoreApplication::processEvents();
    return tabela.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
