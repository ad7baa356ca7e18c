// The MDF-e package korva_fis.pkg_mdfe as the fiscal-document manager reads it (the wording
// of a manifest's situation, emission form and issuer type) and the freight letters'
// incoming invoices of korva_fis.pkg_cte.
#include "bizdb/routines/Routines.h"

#include "platform/db/Errors.h"

#include <QDateTime>

namespace bizdb::routines {

using platform::db::Connection;
using platform::db::Error;
using platform::db::ParamDirection;
using platform::db::RoutineCall;
using platform::db::RoutineInfo;

// Registers four routines on the connection, each a lambda that reads its arguments by position
// from the call. The three wording routines work from their argument alone and never query the
// database, so a new code has to be added to their conditional chains. The fourth writes through
// the caller's connection: it first checks that the CT-e exists, then creates the invoices in one
// INSERT, and issues no commit of its own.
void registerEdocMDFe(Connection& conn)
{
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mdfe.descricao_situacao"), {}, true, true}, [](RoutineCall& call) {
        // Trimming and upper-casing let " a " match A and read "Autorizada". A null argument
        // becomes an empty string, matches no letter and falls through to the null QString at the
        // end, as an unknown letter does.
        const QString s = arg(call, 0).toString().trimmed().toUpper();
        return QVariant(s == QLatin1String("D")   ? QStringLiteral("Digitação")
                        : s == QLatin1String("P") ? QStringLiteral("Processamento")
                        : s == QLatin1String("A") ? QStringLiteral("Autorizada")
                        : s == QLatin1String("G") ? QStringLiteral("Denegada")
                        : s == QLatin1String("C") ? QStringLiteral("Cancelada")
                        : s == QLatin1String("E") ? QStringLiteral("Encerrada")
                                                  : QString());
    });

    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mdfe.descricao_forma_emissao"), {}, true, true},
                         [](RoutineCall& call) {
        const QVariant v = arg(call, 0);
        // Tested before toInt(), which turns NULL into 0: NULL thus stays NULL, while an unlisted
        // code such as 5 gives an empty text.
        if (v.isNull())
            return QVariant();
        const int f = v.toInt();
        return QVariant(f == 1 ? QStringLiteral("Normal") : f == 2 ? QStringLiteral("Contingência") : QString());
    });

    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_mdfe.descricao_tipo_emitente"), {}, true, true},
                         [](RoutineCall& call) {
        const QVariant v = arg(call, 0);
        // As in the emission form, NULL is answered before the conversion to int can make it 0.
        if (v.isNull())
            return QVariant();
        const int t = v.toInt();
        return QVariant(t == 1   ? QStringLiteral("Prestador de serviço de transporte")
                        : t == 2 ? QStringLiteral("Transportador de Carga Própria")
                        : t == 3 ? QStringLiteral("Prestador de serviço de transporte que emitirá CT-e Globalizado")
                                 : QString());
    });

    // Rule: the incoming invoice of a CT-e's freight letter (the subcontractor's bill for the
    // subcontracted part): one per letter, numbered after the letter, in typing; a letter
    // that already has its invoice, or a CT-e without letters, adds nothing.
    conn.registerRoutine(RoutineInfo{QStringLiteral("korva_fis.pkg_cte.gerar_nota_entrada_carta_frete"), {ParamDirection::In}, false, false},
                         [](RoutineCall& call) {
        Connection& c = call.connection;
        const QVariant cte = arg(call, 0);
        // The INSERT below would simply select no rows for an unknown id, so this count is what
        // tells a missing CT-e, an error, from one without letters, a silent no-op.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fis.cte WHERE id_cte = :1"), {cte}).toInt() == 0)
            throw Error(QStringLiteral("ORA-20131: CT-e %1 não encontrado.").arg(cte.toString()));
        // NOT EXISTS matches on sequencial_carta_frete, so that column must be filled for a
        // repeated call to add nothing. With letters 7 and 8 and an invoice already there for 7,
        // only 8 gets one, numbered 8. The company comes from the CT-e, both dates are the
        // database's current day without time, and a letter without a subcontracted value is
        // billed at 0.
        c.execute(QStringLiteral(
                      "INSERT INTO korva_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, nota_entrada, data_entrada,"
                      " data_emissao, situacao, valor_total, sequencial_carta_frete)"
                      " SELECT korva_mat.sq_nota_entrada.NEXTVAL, c.codigo_empresa, f.sequencial_carta_frete, TRUNC(SYSDATE),"
                      " TRUNC(SYSDATE), 'D', NVL(f.valor_subcontratacao, 0), f.sequencial_carta_frete"
                      "   FROM korva_fis.cte_carta_frete f JOIN korva_fis.cte c ON c.id_cte = f.id_cte"
                      "  WHERE f.id_cte = :1 AND NOT EXISTS (SELECT 1 FROM korva_mat.nota_entrada n"
                      "        WHERE n.sequencial_carta_frete = f.sequencial_carta_frete)"),
                  {cte});
        return QVariant();
    });
}

} // namespace bizdb::routines
