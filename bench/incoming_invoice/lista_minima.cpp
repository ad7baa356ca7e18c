// incoming_invoice_list_minimal DATABASE LIST.sql SHOT.png: the plain way of opening the
// incoming-invoice list, the baseline of incoming_invoice_list_open_bench. A minimal Qt
// program: it runs the list's own SQL (as the layer prepared it, with its values) through
// the SQLite C API into a QStandardItemModel, shows it in a QTableView and writes the
// picture of the window, as `korva-host --screenshot` does. Exit 0 when the picture is
// written.
#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// The functions the layer registers, which the list's SQL may call: the first value that is
// not NULL, enough for the rows to show.
void primeiroNaoNulo(sqlite3_context* c, int n, sqlite3_value** v)
{
    for (int i = 0; i < n; ++i)
        if (sqlite3_value_type(v[i]) != SQLITE_NULL) {
            sqlite3_result_value(c, v[i]);
            return;
        }
    sqlite3_result_null(c);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray sql = f.readAll();
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_stmt* st = nullptr;
    for (int tentativa = 0; tentativa < 32; ++tentativa) {
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK)
            break;
        const QByteArray erro(sqlite3_errmsg(h));
        if (!erro.startsWith("no such function: "))
            return 1;
        sqlite3_create_function(h, erro.mid(18).constData(), -1, SQLITE_UTF8, nullptr, primeiroNaoNulo, nullptr, nullptr);
    }
    if (!st)
        return 1;
    const int colunas = sqlite3_column_count(st);
    QStandardItemModel modelo(0, colunas);
    for (int c = 0; c < colunas; ++c)
        modelo.setHeaderData(c, Qt::Horizontal, QString::fromUtf8(sqlite3_column_name(st, c)));
    while (sqlite3_step(st) == SQLITE_ROW) {
        QList<QStandardItem*> linha;
        linha.reserve(colunas);
        for (int c = 0; c < colunas; ++c) {
            auto* item = new QStandardItem;
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: item->setData(qlonglong(sqlite3_column_int64(st, c)), Qt::DisplayRole); break;
            case SQLITE_FLOAT: item->setData(sqlite3_column_double(st, c), Qt::DisplayRole); break;
            case SQLITE_NULL: break;
            default:
                item->setText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c)));
            }
            linha << item;
        }
        modelo.appendRow(linha);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    QTableView tabela;
    tabela.setModel(&modelo);
    tabela.resize(1366, 768);
    tabela.show();
    QCoreApplication::processEvents();
    return tabela.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
