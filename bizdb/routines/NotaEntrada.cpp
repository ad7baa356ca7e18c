// Stored routines of the incoming invoices: the status and issue-mode wordings of the
// KORVA_NFE package, the supply-invoice mode and the cancellation of korva_mat.pkg_nota_entrada.
#include "bizdb/routines/Routines.h"

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

namespace {

const QString kNotaSuprimento = QStringLiteral("korva_mat.pkg_nota_entrada.nota_suprimento");

QString maiusculas(const RoutineCall& c, size_t i) { return texto(arg(c, i)).toUpper(); }

} // namespace

// Rule: the wording of a status. Kind 'NE' is an incoming invoice's status letter; any
// other kind, or none, the situation letter of an NF-e the company issued.
QString descricaoSituacao(const QString& situacao, const QString& tipo)
{
    if (tipo == QLatin1String("NE")) {
        static const QHash<QString, QString> nota = {
            {"A", "Aberta"},      {"D", "Divergências"}, {"V", "Advertências"}, {"F", "Fechada"},
            {"O", "Ag. Análise"}, {"L", "Analisado"},    {"C", "Cancelada"},    {"R", "Denegada"},
        };
        return nota.value(situacao);
    }
    // The situations of the fiscal-document manager: D typing, P processing, A authorised,
    // G denied, C cancelled, E closed (MDF-e), I voided.
    static const QHash<QString, QString> nfe = {
        {"D", "Digitação"}, {"P", "Processamento"}, {"A", "Autorizada"}, {"G", "Denegada"},
        {"C", "Cancelada"}, {"E", "Encerrada"},     {"I", "Inutilizada"},
    };
    return nfe.value(situacao);
}

// Rule: the wording of the NF-e issue mode (tpEmis 1 to 9); for an incoming invoice (kind
// 'NE') the document was typed or imported, never issued here: "Normal".
QString descricaoFormaEmissao(const QString& forma, const QString& tipo)
{
    if (tipo == QLatin1String("NE")) return QStringLiteral("Normal");
    static const QHash<QString, QString> formas = {
        {"1", "Normal"},           {"2", "Contingência FS"}, {"3", "Contingência SCAN"},
        {"4", "Contingência DPEC"}, {"5", "Contingência FS-DA"}, {"6", "Contingência SVC-AN"},
        {"7", "Contingência SVC-RS"}, {"9", "Contingência off-line"},
    };
    return formas.value(forma);
}

void registerNotaEntrada(Connection& conn)
{
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.descricao_situacao"), {}, true, true}, [](RoutineCall& c) {
        const QString d = descricaoSituacao(maiusculas(c, 0), maiusculas(c, 1));
        return d.isEmpty() ? QVariant() : QVariant(d);
    });
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.descricao_forma_emissao"), {}, true, true}, [](RoutineCall& c) {
        QString forma = maiusculas(c, 0);
        if (forma.endsWith(QLatin1String(".0"))) forma.chop(2);
        const QString d = descricaoFormaEmissao(forma, maiusculas(c, 1));
        return d.isEmpty() ? QVariant() : QVariant(d);
    });
    // Rule: the caption and the font colour (a colour name) of the status check boxes of the
    // screens, by screen code: D open, V warnings, I divergences, C cancelled, R denied,
    // F closed, O awaiting analysis, L analysed. An unknown code comes back unchanged, black.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_nfe.descricao_situacao_telas"),
                                     {ParamDirection::InOut, ParamDirection::Out}, false, false},
                         [](RoutineCall& c) {
        struct Tela { const char* titulo; const char* cor; };
        static const QHash<QString, Tela> telas = {
            {"D", {"* Abertas", "clBlack"}},       {"V", {"* Advertências", "clOlive"}},
            {"I", {"* Divergentes", "clRed"}},     {"C", {"* Canceladas", "clGray"}},
            {"R", {"* Denegadas", "clPurple"}},    {"F", {"* Fechadas", "clBlue"}},
            {"O", {"* Ag. Análise", "clTeal"}},    {"L", {"* Analisado", "clGreen"}},
        };
        c.args.resize(2);
        const auto it = telas.constFind(maiusculas(c, 0));
        if (it != telas.constEnd()) {
            c.args[0] = QString::fromUtf8(it->titulo);
            c.args[1] = QString::fromLatin1(it->cor);
        } else {
            c.args[1] = QStringLiteral("clBlack");
        }
        return QVariant();
    });

    // Rule: the session's supply-invoice mode (1 while an incoming-invoice screen is open);
    // the invoice triggers read it with get_nota_suprimento. Starts at 0.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.set_nota_suprimento"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) {
        c.connection.session().packageState.insert(kNotaSuprimento, arg(c, 0).toLongLong());
        return QVariant();
    });
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.get_nota_suprimento"), {}, true, false},
                         [](RoutineCall& c) {
        return QVariant(c.connection.session().packageState.value(kNotaSuprimento, 0).toLongLong());
    });
    // Rule: (invoice) the incoming invoice is cancelled: its status becomes 'C'. An invoice
    // that still has payable titles is refused and keeps its status: a cancelled invoice
    // would leave them to be paid. An invoice that does not exist changes nothing; the
    // caller commits.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_mat.pkg_nota_entrada.cancela_nota_suprimentos"),
                                     {ParamDirection::In}, false, false},
                         [](RoutineCall& c) {
        const qint64 titulos = c.connection
                                   .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar"
                                                          " WHERE sequencial_nota_entrada = :1"),
                                           {arg(c, 0)})
                                   .toLongLong();
        if (titulos > 0)
            throw platform::db::Error(QStringLiteral("A nota possui %1 título(s) a pagar. Exclua os títulos na aba Financeiro da nota"
                                       " antes de cancelá-la; nada foi alterado.")
                            .arg(titulos));
        c.connection.execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET situacao = 'C'"
                                            " WHERE sequencial_nota_entrada = :1"),
                             {arg(c, 0)});
        return QVariant();
    });
}

} // namespace bizdb::routines
