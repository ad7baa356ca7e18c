/*
 * Works out how much of an incoming invoice is still to be covered by payable titles, and holds
 * the queries and writes that cover it. On the freight path, the carrier's rule is read, the
 * remaining value is split into instalments net of withheld tax, and one title is written per
 * instalment. On the advance path, settled titles are linked to the invoice and offset against a
 * balance read afresh for each one. Nothing is kept in memory between calls: the functions meet
 * only in the tables, chiefly titulo_pagar and vencimentos_nota, so a write must be done before
 * the next balance is read. The last functions derive a due date, orders, a contractual discount
 * and a title's cost row.
 */
#include "incoming_invoice/titulos/NotaEntradaTitulos.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"
#include "shell/CamposRegistro.h"
#include "shell/Rotinas.h"

using platform::db::Connection;
using registro::numero;

namespace nota_entrada {

namespace {

// Amounts are doubles, so they are brought back to two decimals after each division or subtraction
// that ends in a stored value; otherwise binary remainders would reach the titles.
double centavos(double v) { return ArredondaCasas(2, v); }

} // namespace

// Both parts are rounded before the subtraction and the result once more, so it agrees with
// amounts already stored in cents: 100.00 remaining with 1.50 withheld gives 98.50.
double SaldoTitulos::valorTitulos() const
{
    return centavos(centavos(restante) - centavos(retido));
}

// Reads the invoice's total, what is already offset and the tax withheld. When aviso is set the
// function has returned early, before restante and retido were worked out, so a caller must test
// aviso before using either of them; total and compensado are filled in both cases.
SaldoTitulos SaldoParaTitulos(Connection& conn, qint64 nota)
{
    SaldoTitulos s;
    s.total = numero(conn.scalar(QStringLiteral("SELECT VALOR_TOTAL FROM korva_mat.nota_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :1"), {nota}));
    // Offsets whose title is tied to a tax row (SEQUENCIAL_TRIBUTACAO_ENTRADA filled) are left out
    // of the sum. NVL turns an invoice without offsets into 0 instead of null.
    s.compensado = numero(conn.scalar(QStringLiteral(
        "SELECT NVL(SUM(VN.VALOR_PAGO), 0) FROM korva_mat.vencimentos_nota VN"
        " JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR"
        " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :1 AND T.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL"), {nota}));
    // Only a zero total with no offsets stops here. A zero total with 50.00 already offset goes on
    // to the next check and gets its message instead.
    if (s.compensado == 0 && s.total == 0) {
        s.aviso = QStringLiteral("Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!");
        return s;
    }
    // The comparison is strict: an invoice offset to the last cent passes without a warning and
    // leaves restante at 0.
    if (s.total < s.compensado) {
        s.aviso = QStringLiteral("Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior ao valor total da nota!");
        return s;
    }
    s.restante = s.total - s.compensado;
    // Only taxes withheld at source count. One that makes a payable title of its own is deducted
    // only if it is also flagged CONSIDERA_VALOR_FINANCEIRO; one that makes none is deducted
    // regardless of that flag. A null GERA_TITULO_PAGAR meets neither condition and is not summed.
    s.retido = numero(conn.scalar(QStringLiteral(
        "SELECT NVL(SUM(TE.IMPOSTO_CREDITADO), 0) FROM korva_mat.tributacao_entrada TE"
        " JOIN korva_fis.tipo_imposto TI ON TI.CODIGO_TIPO_IMPOSTO = TE.CODIGO_TIPO_IMPOSTO"
        " WHERE TE.SEQUENCIAL_NOTA_ENTRADA = :1 AND TI.RETENCAO_FONTE = 1"
        " AND ((TI.GERA_TITULO_PAGAR = 1 AND TI.CONSIDERA_VALOR_FINANCEIRO = 1) OR TI.GERA_TITULO_PAGAR = 0)"), {nota}));
    return s;
}

// Tries three sources in order: the parameter of the current company, then the user's own setting,
// then the current company itself. The first lookup is keyed by empresaAtual but the second by
// empresaNota, so the two arguments must not be swapped.
QVariant LocalCobrancaTitulos(Connection& conn, const QVariant& empresaAtual, const QVariant& empresaNota, const QString& usuario)
{
    QVariant local = conn.scalar(QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL_TIT_PAGAR FROM korva_fin.parametros WHERE CODIGO_EMPRESA = :1"),
                                 {empresaAtual});
    if (platform::db::isBlank(local))
        local = conn.scalar(QStringLiteral("SELECT CODIGO_EMPRESA_LOCAL FROM korva_fin.parametro_local_cobranca"
                                           " WHERE UPPER(USUARIO) = UPPER(TRIM(:1)) AND CODIGO_EMPRESA = :2"),
                            {usuario, empresaNota});
    return platform::db::isBlank(local) ? empresaAtual : local;
}

// A supplier that is blank or 0 counts as not given. The customer's code is then returned as the
// supplier's, provided its entity has the relationship of type 3. On refusal the result is an
// invalid QVariant, and the message is written only if erro was passed.
QVariant FornecedorDosTitulos(Connection& conn, const QVariant& fornecedor, const QVariant& cliente, QString* erro)
{
    if (!platform::db::isBlank(fornecedor) && numero(fornecedor) != 0) return fornecedor;
    const bool ehFornecedor = conn.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM korva_fin.cliente C JOIN korva_ven.relacionamento_entidade R ON R.ID_ENTIDADE = C.ID_ENTIDADE"
        " JOIN korva_ven.tipo_entidade T ON T.ID_TIPO_ENTIDADE = R.ID_TIPO_ENTIDADE"
        " WHERE C.CODIGO_CLIENTE = :1 AND T.CODIGO_TIPO_ENTIDADE = 3"), {cliente}).toInt() > 0;
    if (!ehFornecedor) {
        if (erro) *erro = QStringLiteral("Atenção! Este cliente não é um fornecedor!");
        return {};
    }
    return cliente;
}

// Reads the rule and its instalments in one query, so the rule's own columns repeat on each row.
// The carrier is reached through the supplier's entity by inner joins: if the supplier is not a
// carrier no row comes back and the result keeps the defaults of RegraFrete.
RegraFrete LeRegraFrete(Connection& conn, qint64 nota)
{
    RegraFrete r;
    auto st = conn.prepare(QStringLiteral(
        "SELECT CASE WHEN NVL(C.EH_FRETE, 0) = 1 AND NVL(TR.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0"
        "             AND NVL((SELECT MAX(K.UTILIZA_FECHAMENTO_FIN_FRETE) FROM korva.config_korva K), 0) = 1 THEN 1 ELSE 0 END,"
        " PP.NUMERO, PP.PERCENTUAL, PP.DIAS_VENCIMENTO, NVL(TR.CRITERIO_APROVACAO_PARCELAS, 'T'),"
        " (SELECT MAX(X.NUMERO) FROM korva_ven.transp_parametros_parcelas X"
        "   WHERE X.ID_TRANSP_PARAMETROS_REGRAS = TR.ID_TRANSP_PARAMETROS_REGRAS)"
        " FROM korva_mat.nota_entrada N"
        " JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
        " JOIN korva_ven.transportadora TR ON TR.ID_ENTIDADE = F.ID_ENTIDADE"
        " LEFT JOIN korva_ven.transp_parametros_parcelas PP ON PP.ID_TRANSP_PARAMETROS_REGRAS = TR.ID_TRANSP_PARAMETROS_REGRAS"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 ORDER BY PP.NUMERO"));
    st->bind(0, nota);
    st->execute();
    while (st->next()) {
        r.geraAutomatico = numero(st->value(0)) != 0;
        r.criterio = st->asString(4).trimmed().isEmpty() ? QStringLiteral("T") : st->asString(4).trimmed();
        r.ultima = int(numero(st->value(5)));
        // The left join gives a single row with a null number when the rule has no instalments.
        // Skipping it leaves parcelas empty while the fields above are still filled.
        if (!st->isNull(1))
            r.parcelas.append({int(numero(st->value(1))), numero(st->value(2)), int(numero(st->value(3)))});
    }
    return r;
}

// Splits the remaining value by percentage and takes from each share its part of the withheld tax.
// With 100.00 remaining, 10.00 withheld and three instalments, the first two at 33.33%, the shares
// are 33.33, 33.33 and 33.34, the tax 3.33, 3.33 and 3.34, and each title is worth 30.00.
QList<double> ValoresParcelasFrete(const QList<ParcelaFrete>& parcelas, int ultima, double restante, double retido)
{
    const QList<ParcelaFrete> linhas = parcelas.isEmpty() ? QList<ParcelaFrete>{ParcelaFrete{}} : parcelas;
    QList<double> valores;
    double acumulado = 0, retidoAcumulado = 0;
    for (const ParcelaFrete& p : linhas) {
        // The last instalment is known by its number, not its place in the list. It must still
        // come after the others, because it takes what they have left in the accumulators;
        // LeRegraFrete ensures this by ordering by number.
        const bool ultimaParcela = p.numero == ultima;
        double parte = 0, retencao = 0;
        if (ultimaParcela) {
            // The last instalment ignores its own percentage and takes the rest, so the rounding
            // differences of the earlier ones end up here and the shares add up to the full value.
            parte = centavos(restante - acumulado);
            retencao = centavos(retido - retidoAcumulado);
        } else {
            parte = centavos(p.percentual * restante / 100.0);
            // The tax follows the rounded share, not the percentage, and the test avoids dividing
            // by zero when nothing remains.
            retencao = restante != 0 ? centavos(retido * parte / restante) : 0;
            acumulado += parte;
            retidoAcumulado += retencao;
        }
        valores << centavos(parte - retencao);
    }
    return valores;
}

// Writes one title per instalment of the freight rule and returns their keys in instalment order.
// If the user may not use the kind of title set in the invoice's category, it returns an empty
// list before anything is written, with the reason in erro when that pointer was given.
QList<qint64> GeraTitulosFrete(Connection& conn, const PedidoFrete& pedido, QString* erro)
{
    const RegraFrete regra = LeRegraFrete(conn, pedido.nota);
    const bool permitida = conn.scalar(QStringLiteral(
        "SELECT COUNT(*) FROM korva_mat.nota_entrada N"
        " JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " JOIN korva_fin.especie_titulo_usuario U ON U.ID_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 AND U.USUARIO = UPPER(TRIM(:2))"), {pedido.nota, pedido.usuario}).toInt() > 0;
    if (!permitida) {
        if (erro) *erro = QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!");
        return {};
    }
    // The same substitution of one default instalment for an empty list is made in
    // ValoresParcelasFrete. Both must stay alike, since the loop below pairs linhas and valores by
    // index.
    const QList<ParcelaFrete> linhas = regra.parcelas.isEmpty() ? QList<ParcelaFrete>{ParcelaFrete{}} : regra.parcelas;
    const QList<double> valores = ValoresParcelasFrete(regra.parcelas, regra.ultima, pedido.restante, pedido.retido);
    QList<qint64> chaves;
    // Spans the whole loop, with the commit after the last instalment, so titles, cost rows and
    // approval are confirmed together and not one instalment at a time.
    platform::db::TransactionIfNone tx(conn);
    for (int i = 0; i < linhas.size(); ++i) {
        const ParcelaFrete& p = linhas.at(i);
        // The key is drawn before the insert because the cost procedure, the approval and the
        // returned list all need it.
        const qint64 chave = conn.scalar(QStringLiteral("SELECT korva_fin.sq_titulo_pagar.NEXTVAL FROM dual")).toLongLong();
        platform::db::StoredProc sp;
        sp.setStoredProcName(QStringLiteral("KORVA_FIN.COMPLEMENTO_TITULO"));
        sp.params().add(QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), platform::db::FieldKind::Float).setAsFloat(double(pedido.nota));
        sp.params().add(QStringLiteral("P_COMPLEMENTO_TITULO"), platform::db::FieldKind::Float)
            .setValue(conn.scalar(QStringLiteral("SELECT M.COMPLEMENTO_TITULO FROM korva_mat.parametro_materiais M"
                                                 " JOIN korva_mat.nota_entrada N ON N.CODIGO_EMPRESA = M.CODIGO_EMPRESA"
                                                 " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"), {pedido.nota}));
        sp.params().add(QStringLiteral("P_NUMERO_COMPLEMENTO"), platform::db::FieldKind::Text)
            .setValue(conn.scalar(QStringLiteral("SELECT NUMERO_COMPLEMENTO FROM korva_mat.nota_entrada WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
                                  {pedido.nota}));
        sp.params().add(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO"), platform::db::FieldKind::Text, platform::db::ParamDirection::Out);
        sp.execProc();
        // The title number comes from the procedure's output parameter, asked for again for each
        // instalment. From here to the end of the loop body this local name hides the function
        // numero().
        const QString numero = sp.paramByName(QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO")).asString();
        // Both due dates are counted from the entry date without its time, not from the issue
        // date: entry on 10 March with 30 days falls due on 9 April. The value is already net of
        // withheld tax. The materials parameters are left-joined, so a company without them still
        // gets its title, with a null kind.
        conn.execute(QStringLiteral(
            "INSERT INTO korva_fin.titulo_pagar (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL,"
            " DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM,"
            " ABATIMENTO, DESPESAS, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, DESCONTO_DIARIO, SEQUENCIAL_NOTA_ENTRADA,"
            " JUROS_MULTA, JUROS_MORA, CODIGO_EMPRESA_LOCAL)"
            " SELECT :1, :2, TRUNC(N.DATA_ENTRADA), TRUNC(N.DATA_ENTRADA) + :3, TRUNC(N.DATA_ENTRADA) + :3, :4, :5, 0, 0, 0, 0,"
            " M.SEQUENCIAL_ESPECIE_DEFAULT, 'M', 0, 0, N.CODIGO_EMPRESA, N.CODIGO_INDICE, '.', 0, N.SEQUENCIAL_NOTA_ENTRADA,"
            " 0, 0, :6"
            " FROM korva_mat.nota_entrada N LEFT JOIN korva_mat.parametro_materiais M ON M.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :7"),
            {chave, pedido.fornecedor, p.dias, valores.at(i), numero, pedido.empresaLocal, pedido.nota});
        // Must follow the insert, as it is given the key of the title just created.
        conn.execute(QStringLiteral("BEGIN korva_mat.pkg_nota_entrada_custo.gera_custo_titulo_pagar(:1, :2); END;"),
                     {pedido.nota, chave});
        // With criterion 'S' only instalment 1 is approved here, and only when the rule goes
        // beyond number 1: with three instalments, 2 and 3 stay as inserted. The NVL lets a title
        // with no status yet be updated too.
        if (regra.criterio == QLatin1String("S") && p.numero == 1 && regra.ultima > 1)
            conn.execute(QStringLiteral("BEGIN korva.pkg_rpl.enable_replication_mode;"
                                        " UPDATE korva_fin.titulo_pagar SET SITUACAO_APROVACAO = 'A'"
                                        "  WHERE SEQUENCIAL_TITULO_PAGAR = :1 AND NVL(SITUACAO_APROVACAO, 'N') <> 'A';"
                                        " korva.pkg_rpl.disable_replication_mode; END;"),
                         {chave});
        chaves << chave;
    }
    tx.commit();
    return chaves;
}

// Links settled advances to the invoice and offsets them, in list order. An empty string means
// success. The first unsettled advance ends the run with its message, and the titles before it
// have by then been through their own commit, so the order of the list matters.
QString VinculaAdiantamentos(Connection& conn, qint64 nota, const QList<qint64>& titulos)
{
    for (const qint64 titulo : titulos) {
        auto st = conn.prepare(QStringLiteral(
            "SELECT T.DATA_BAIXA, T.NUMERO_TITULO, T.VALOR - NVL((SELECT SUM(VN.VALOR_PAGO) FROM korva_mat.vencimentos_nota VN"
            "   WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), T.CODIGO_FORNECEDOR"
            " FROM korva_fin.titulo_pagar T WHERE T.SEQUENCIAL_TITULO_PAGAR = :1"));
        st->bind(0, titulo);
        st->execute();
        // A key with no title is passed over without a message.
        if (!st->next()) continue;
        const bool liquidado = !st->isNull(0);
        const QString numero = st->asString(1);
        // Qualified because the local string numero above hides the imported function of the same
        // name.
        const double aberto = registro::numero(st->value(2));
        const QVariant fornecedor = st->value(3);
        // Releases the statement before other queries run on the connection; what is needed from
        // the row has already been taken out.
        st.reset();
        if (!liquidado)
            return QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (%1) para poder inclui-lo"
                                  " nos Vencimentos desta Nota!").arg(numero);
        // The offset: what the advance still has, at most what the invoice still misses.
        const SaldoTitulos saldo = SaldoParaTitulos(conn, nota);
        // Computed from total and compensado, not from restante, because those two are filled even
        // when SaldoParaTitulos returns with a warning.
        const double falta = centavos(saldo.total - saldo.compensado);
        // With a total of 1000.00, 400.00 already offset and 800.00 open on the advance, 600.00 is
        // offset and the advance keeps 200.00. The inner max keeps an invoice offset beyond its
        // total from giving a negative amount.
        const double valor = centavos(std::min(aberto, std::max(falta, 0.0)));
        platform::db::TransactionIfNone tx(conn);
        // A title holds a single invoice key, so linking an advance again moves it to the newer
        // invoice. The amount used by each invoice stays in vencimentos_nota.
        conn.execute(QStringLiteral("UPDATE korva_fin.titulo_pagar SET SEQUENCIAL_NOTA_ENTRADA = :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2"),
                     {nota, titulo});
        // When the invoice is already covered or the advance is used up, the title is still linked
        // but no zero offset is recorded.
        if (valor > 0)
            conn.execute(QStringLiteral("INSERT INTO korva_mat.vencimentos_nota (ID_VENCIMENTOS_NOTA, SEQUENCIAL_NOTA_ENTRADA,"
                                        " SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, VALOR_PAGO)"
                                        " VALUES (korva_mat.sq_vencimentos_nota.NEXTVAL, :1, :2, :3, :4)"),
                         {nota, titulo, fornecedor, valor});
        tx.commit();
    }
    return {};
}

// Lists advances that still have an open value, for the parameters CGC_FORNECEDOR and
// CODIGO_EMPRESA, each used several times in the text. The open value is the title less its
// offsets, compensations and refunds. That expression is written out in both the select list and
// the filter, since a WHERE cannot use an alias of its own select, so a change to one must be made
// to the other.
QString SqlTitulosAdiantamento()
{
    // The supplier's CNPJ family: the same CNPJ, the same head office, the head office
    // itself or a branch of the supplier. The company family: the company, its branches,
    // its head office and the head office's other branches.
    return QStringLiteral(
        "SELECT /*PRG 1766*/ T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO,"
        " T.VALOR, T.DATA_BAIXA, T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,"
        " T.VALOR - (NVL((SELECT SUM(VN.VALOR_PAGO) FROM korva_mat.vencimentos_nota VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "  + NVL(korva_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "  + NVL(korva_fin.pkg_adiantamento_fornecedor.VALOR_RESSARCIMENTO(T.ID_ADIANTAMENTO_FORNECEDOR), 0)) VALOR_ABERTO,"
        // what is still to be received of the advance's refunds
        " NVL((SELECT SUM(korva_fin.pkg_titulo_receber.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER, SYSDATE))"
        "      FROM korva_fin.adiantamento_resarcimento AR"
        "     WHERE AR.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR), 0) RESSARCIMENTO_ABERTO,"
        " CASE T.ORIGEM WHEN 'M' THEN 'Materiais' WHEN 'T' THEN 'Contratos' WHEN 'A' THEN 'Adiantamento'"
        "  WHEN 'D' THEN 'Diversos' WHEN 'P' THEN 'Previsões' END DESCRICAO_ORIGEM"
        " FROM korva_fin.titulo_pagar T JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        " WHERE T.ORIGEM IN ('A', 'T')"
        "  AND (F.CGC = :CGC_FORNECEDOR"
        "       OR F.CGC_MATRIZ = (SELECT MAX(F2.CGC_MATRIZ) FROM korva_mat.fornecedor F2 WHERE F2.CGC = :CGC_FORNECEDOR)"
        "       OR F.CGC = (SELECT MAX(F3.CGC_MATRIZ) FROM korva_mat.fornecedor F3 WHERE F3.CGC = :CGC_FORNECEDOR)"
        "       OR F.CGC_MATRIZ = :CGC_FORNECEDOR)"
        "  AND ((T.SEQUENCIAL_NOTA_ENTRADA IS NULL AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota VN"
        "        WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))"
        "       OR T.VALOR > NVL((SELECT SUM(VN.VALOR_PAGO) FROM korva_mat.vencimentos_nota VN"
        "        WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "        + NVL(korva_fin.pkg_adiantamento_fornecedor.VALOR_RESSARCIMENTO(T.ID_ADIANTAMENTO_FORNECEDOR), 0))"
        "  AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "       OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM korva_fis.filial FI WHERE FI.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
        "       OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM korva_fis.filial FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)"
        "       OR T.CODIGO_EMPRESA IN (SELECT F2.CODIGO_EMPRESA_FILIAL FROM korva_fis.filial F2 WHERE F2.CODIGO_EMPRESA IN"
        "           (SELECT FI.CODIGO_EMPRESA FROM korva_fis.filial FI WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA)))"
        "  AND T.VALOR - (NVL((SELECT SUM(VN.VALOR_PAGO) FROM korva_mat.vencimentos_nota VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "  + NVL(korva_fin.pkg_titulo_pagar.ValorCompensacaoAdiantamento(T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "  + NVL(korva_fin.pkg_adiantamento_fornecedor.VALOR_RESSARCIMENTO(T.ID_ADIANTAMENTO_FORNECEDOR), 0)) > 0"
        " ORDER BY T.DATA_VENCIMENTO");
}

// Joins two sets that cannot overlap: titles linked to the invoice without any offset row, and
// offsets recorded for it. VALOR_TITULO is the whole title in the first and only the part used in
// the second, so an advance of 800.00 used for 600.00 shows VALOR 800.00 and VALOR_TITULO 600.00.
// VALOR_TOTAL repeats the sum of its own set on each row. Both halves must keep the same columns
// in the same order.
QString SqlTitulosDaNota()
{
    return QStringLiteral(
        "SELECT * FROM ("
        " SELECT /*PRG #1754*/ T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, T.VALOR VALOR_TITULO,"
        "  T.VALOR_PAGO, T.DESPESAS, T.ABATIMENTO, T.DESCONTO, T.MULTA, T.MORA_DIARIA, T.ORIGEM, T.SEQUENCIAL_TRIBUTACAO_ENTRADA,"
        "  T.CODIGO_EMPRESA, T.DATA_BAIXA, I.CIFRA,"
        "  (SELECT SUM(X.VALOR) FROM korva_fin.v_titulo_pagar X WHERE X.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "    AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR)) VALOR_TOTAL"
        " FROM korva_fin.v_titulo_pagar T LEFT JOIN korva_fin.indice I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "  AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        " UNION ALL"
        " SELECT T.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR, VN.VALOR_PAGO VALOR_TITULO,"
        "  T.VALOR_PAGO, T.DESPESAS, T.ABATIMENTO, T.DESCONTO, T.MULTA, T.MORA_DIARIA, T.ORIGEM, T.SEQUENCIAL_TRIBUTACAO_ENTRADA,"
        "  T.CODIGO_EMPRESA, T.DATA_BAIXA, I.CIFRA,"
        "  (SELECT SUM(V2.VALOR_PAGO) FROM korva_mat.vencimentos_nota V2 WHERE V2.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) VALOR_TOTAL"
        " FROM korva_mat.vencimentos_nota VN JOIN korva_fin.v_titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR"
        " LEFT JOIN korva_fin.indice I ON I.CODIGO_INDICE = T.CODIGO_INDICE"
        " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        ") X ORDER BY DATA_VENCIMENTO");
}

} // namespace nota_entrada

namespace nota_entrada {

// Derives a due date from the payment terms of the purchase order or, when compra is false, of
// sales orders. An invalid QDate means no term was found, so the caller must test it.
QDate VencimentoCondicaoPagamento(platform::db::Connection& conn, qint64 nota, bool compra)
{
    platform::db::Query q;
    if (compra) {
        // The computed date is the first column, but rows are ordered by the purchase's own due
        // date and only then by the computed one. The comparison with the issue date drops terms
        // with negative or null days.
        q.setSql(QStringLiteral(
            "SELECT N.DATA_EMISSAO + FP.DIAS DATA_VENCIMENTO, PC.DATA_VENCIMENTO FROM korva_mat.nota_entrada N"
            " JOIN korva_mat.ordem_compra_entregue OE ON OE.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA"
            " JOIN korva_mat.ordem_compra OC ON OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA"
            " JOIN korva_mat.pagamento_compra PC ON PC.ANO_PROCESSO = OC.ANO_PROCESSO AND PC.NUMERO_PROCESSO = OC.NUMERO_PROCESSO"
            "  AND PC.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR"
            " JOIN korva_mat.forma_pagamento FP ON FP.ID_FORMA_PAGAMENTO = PC.ID_FORMA_PAGAMENTO"
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND N.DATA_EMISSAO + FP.DIAS >= N.DATA_EMISSAO"
            " ORDER BY PC.DATA_VENCIMENTO, 1"));
        q.paramByName(QStringLiteral("NOTA")).setAsFloat(double(nota));
        q.open();
        if (!q.isEmpty()) return q.field(0).asDateTime().date();
        // Without a usable purchase term, the company's minimum number of days is added to the
        // issue date; a minimum of 0 or null yields no row and so no date.
        const QVariant d = conn.scalar(QStringLiteral(
            "SELECT N.DATA_EMISSAO + P.DIAS_MINIMO_VENCIMENTO FROM korva_mat.nota_entrada N JOIN korva_fin.parametros P"
            " ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1 AND P.DIAS_MINIMO_VENCIMENTO > 0"),
            {double(nota)});
        return d.isValid() && !d.isNull() ? d.toDateTime().date() : QDate();
    }
    // The orders are taken from the rows of korva.clausula_in with CHAVE 70. This function only
    // reads them, so they must be in place before the call. Ordering by days makes the first row
    // the earliest instalment.
    q.setSql(QStringLiteral(
        "SELECT N.DATA_EMISSAO + PC.QUANTIDADE_DIAS FROM korva_ven.pedido P"
        " JOIN korva_ven.parcela_condicao PC ON PC.ID_CONDICAO_PAGAMENTO = P.ID_CONDICAO_PAGAMENTO"
        " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
        " WHERE P.SEQUENCIAL_PEDIDO IN (SELECT C.NUMERO FROM korva.clausula_in C WHERE C.CHAVE = 70) ORDER BY PC.QUANTIDADE_DIAS"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(double(nota));
    q.open();
    return q.isEmpty() ? QDate() : q.field(0).asDateTime().date();
}

// Goes from the invoice to its occurrence bulletin and on to the orders. The last step matches the
// order number, not the key, so a number shared by several orders returns them all; an invoice
// without a bulletin gives an empty list.
QList<qint64> PedidosDoBoletim(platform::db::Connection&, qint64 nota)
{
    platform::db::Query q;
    q.setSql(QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO FROM korva_mat.nota_entrada N"
                            " JOIN korva_ven.boletim_ocorrencia_dev B ON B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"
                            " JOIN korva_ven.pedido P ON P.NUMERO_PEDIDO = B.NUMERO_PEDIDO"
                            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"));
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(double(nota));
    q.open();
    QList<qint64> r;
    for (q.first(); !q.eof(); q.next()) r << qint64(q.field(0).asFloat());
    return r;
}

// A count returns a row even when nothing matches, so an invoice without delivered orders gives a
// plain false.
bool TemOrdemCompraEntregue(platform::db::Connection& conn, qint64 nota)
{
    return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.ordem_compra_entregue WHERE SEQUENCIAL_NOTA_ENTRADA = :1"),
                       {double(nota)}).toInt() > 0;
}

// Takes the highest discount among the items of the bulletin's order, not a sum or an average:
// items with 2, null and 5 give 5. The inner join on the company's parameter acts as a switch, and
// the outer NVL turns no rows at all into 0.
double DescontoContratual(platform::db::Connection& conn, qint64 nota)
{
    return conn.scalar(QStringLiteral(
        "SELECT NVL(MAX(NVL(I.DESCONTO_CONTRATUAL, 0)), 0) FROM korva_mat.nota_entrada N"
        " JOIN korva_mat.parametro_materiais PM ON PM.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND PM.GERA_DESC_TIT_ACORDO_COMERCIAL = 1"
        " JOIN korva_ven.boletim_ocorrencia_dev B ON B.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"
        " JOIN korva_ven.pedido P ON P.NUMERO_PEDIDO = B.NUMERO_PEDIDO"
        " JOIN korva_ven.item_pedido I ON I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO WHERE N.SEQUENCIAL_NOTA_ENTRADA = :1"),
        {double(nota)}).toDouble();
}

// Writes one cost row for a title, charged to the company's cost object and the commitment of a
// delivered purchase order. It returns false, with nothing written, when a condition fails, and
// true after the insert. It does not commit, leaving that to the caller.
bool GravaCustoTituloDaNota(platform::db::Connection& conn, qint64 nota, qint64 titulo)
{
    platform::db::Query n;
    n.setSql(QStringLiteral("SELECT N.DATA_ENTRADA, N.DATA_EMISSAO, N.VALOR_TOTAL, E.CODIGO_OBJETO_CUSTO,"
                            " (SELECT MAX(K.DATA_SISTEMA_CUSTO_NE) FROM korva.config_korva K) SISTEMA"
                            " FROM korva_mat.nota_entrada N JOIN korva_fis.empresa E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
                            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA"));
    n.paramByName(QStringLiteral("NOTA")).setAsFloat(double(nota));
    n.open();
    if (n.isEmpty()) return false;
    const QDate entrada = n.field(0).asDateTime().date(), sistema = n.field(4).asDateTime().date();
    const double total = n.field(2).asFloat();
    // The cost system must have started on or before the entry date; the same day is accepted. The
    // total must be positive because it is the divisor below, and the company needs a cost object
    // for the row.
    if (!sistema.isValid() || !entrada.isValid() || sistema > entrada || total <= 0 || n.field(3).isNull()) return false;
    platform::db::Query o;
    // Converts the order's value with its index on the issue date. A missing or zero index becomes
    // a factor of 1, so the value is then taken as it stands instead of vanishing.
    o.setSql(QStringLiteral("SELECT OC.CODIGO_EMPENHO, OC.VALOR_TOTAL, NVL(NULLIF(korva_fin.valor_indice(OC.CODIGO_INDICE, :EMISSAO), 0), 1) FATOR"
                            " FROM korva_mat.ordem_compra_entregue OE JOIN korva_mat.ordem_compra OC ON OC.NUMERO_ORDEM_COMPRA = OE.NUMERO_ORDEM_COMPRA"
                            " WHERE OE.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND OC.CODIGO_EMPENHO IS NOT NULL ORDER BY OE.ID_ORDEM_COMPRA_ENTREGUE"));
    o.paramByName(QStringLiteral("EMISSAO")).setValue(n.field(1).value());
    o.paramByName(QStringLiteral("NOTA")).setAsFloat(double(nota));
    o.open();
    // Only orders with a commitment are read, and just the first by delivery key is used, even if
    // the invoice has several.
    if (o.isEmpty()) return false;
    const double valorTitulo = conn.scalar(QStringLiteral("SELECT VALOR FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"),
                                           {double(titulo)}).toDouble();
    // The title bears the order's share of the invoice. An order of 500.00 at factor 2 on an
    // invoice of 2000.00 is half of it, so a title of 400.00 gets a cost of 200.00.
    const double valor = ArredondaCasas(2, o.field(1).asFloat() * o.field(2).asFloat() / total * valorTitulo);
    conn.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar, codigo_objeto_custo,"
                                " codigo_empenho, valor) VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, :2, :3, :4)"),
                 {double(titulo), n.field(3).value(), o.field(0).value(), valor});
    return true;
}

} // namespace nota_entrada
