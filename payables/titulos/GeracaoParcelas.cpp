/*
 * Extends one payable title into a series by inserting copies of its row with new keys, numbers,
 * due dates and values. geraParcelas validates the request and reads the title before it opens the
 * transaction. Each pass of its loop then settles the due date, value and number, inserts the row
 * and copies the cost lines. That order matters: the last value on an entry note counts the rows
 * of earlier passes, and the cost copy needs the new key and the final value.
 */
#include "payables/titulos/GeracaoParcelas.h"

#include "platform/db/Database.h"
#include "platform/text/Format.h"

#include <QDateTime>
#include <cmath>

namespace payables {

using platform::db::Connection;

namespace {

QVariant dia(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

double num(const QVariant& v) { return v.isValid() && !v.isNull() ? v.toDouble() : 0.0; }

double centavos(double v) { return std::round(v * 100.0) / 100.0; }

QString valorTexto(double v) { return platform::text::FormatFloat(QStringLiteral("##,###,###,##0.00"), v); }

// The columns an instalment copies unchanged from the current title.
const char* const kCopiadas =
    "codigo_empenho, codigo_fornecedor, codigo_cliente, multa, mora_diaria, desconto, tipo_desconto, data_desconto,"
    " sequencial_especie_titulo, abatimento, despesas, codigo_empresa, codigo_indice, numero_titulo_banco,"
    " codigo_objeto_custo, codigo_banco, desconto_diario, sequencial_nota_entrada, juros_multa, juros_mora, id_contrato,"
    " valor_juros, observacao, modalidade_pagamento, campo_livre, codigo_agencia_fornecedor, digito_agencia_fornecedor,"
    " codigo_banco_fornecedor, conta_corrente_fornecedor, digito_conta_fornecedor, tipo_documento, finalidade_doc,"
    " tipo_conta, instrucao, carteira, fator_vencimento, digito_codigo_barra, nosso_numero";

} // namespace

NumeroParcela separaNumero(const QString& numero)
{
    NumeroParcela n;
    // The replacement keeps the length, so positions found here hold in numero too. The pieces are
    // cut from numero, so a suffix keeps its own separators: "10-2-3/4" gives "10", "2" and "3/4".
    const QString trocado = QString(numero).replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype primeiro = trocado.indexOf(QLatin1Char('-'));
    if (primeiro < 0) {
        n.prefixo = numero;
        return n;
    }
    n.prefixo = numero.left(primeiro);
    const qsizetype segundo = trocado.indexOf(QLatin1Char('-'), primeiro + 1);
    if (segundo < 0) {
        n.parcela = numero.mid(primeiro + 1);
    } else {
        n.parcela = numero.mid(primeiro + 1, segundo - primeiro - 1);
        n.sufixo = numero.mid(segundo + 1);
    }
    return n;
}

// "1234-2/5" starts at 3, and "1234" at 2 because a bare number stands for instalment 1. "1234-A"
// starts at 1, or at 2 for a contract.
int contadorInicial(const NumeroParcela& numero, bool contrato)
{
    const QString parcela = numero.parcela.isEmpty() ? QStringLiteral("1") : numero.parcela;
    bool ok = false;
    const int n = parcela.trimmed().toInt(&ok);
    if (!ok) return contrato ? 2 : 1;
    return n + 1;
}

// The separators come out uniform whatever the source used: "1234/1" continues as "1234-2",
// "1234-1-3" as "1234-2/3".
QString montaNumero(const NumeroParcela& numero, int contador)
{
    QString s = numero.prefixo + QLatin1Char('-') + QString::number(contador);
    if (!numero.sufixo.isEmpty()) s += QLatin1Char('/') + numero.sufixo;
    return s;
}

QDate somaMeses(const QDate& data, int meses)
{
    if (!data.isValid()) return {};
    // Months are added to the first of the month, so addMonths has no day to clamp and the day is
    // chosen below. 31 January plus 1 gives the last of February, 30 April plus 1 gives 31 May, 30
    // January plus 2 gives 30 March.
    const QDate primeiro = QDate(data.year(), data.month(), 1).addMonths(meses);
    const bool ultimoDia = data.day() == data.daysInMonth();
    const int d = ultimoDia ? primeiro.daysInMonth() : std::min(data.day(), primeiro.daysInMonth());
    return QDate(primeiro.year(), primeiro.month(), d);
}

QDate vencimentoParcela(ModoPrazo modo, const QDate& inicio, const QDate& anterior, int passoDias, int i)
{
    switch (modo) {
    case ModoPrazo::DataFixa: return inicio;
    // Counted from the start date, so a short month does not pull the later ones down: 30 January
    // gives the last of February, then 30 March.
    case ModoPrazo::DiaFixo: return somaMeses(inicio, i);
    // For the first instalment anterior is still invalid, so the step starts from inicio. 10
    // January with 30 days gives 9 February, then 11 March in a common year.
    case ModoPrazo::ProjecaoDias: return (i <= 1 ? inicio : anterior).addDays(passoDias);
    }
    return inicio;
}

QString verificaRateio(Connection& conn, qint64 titulo)
{
    auto st = conn.prepare(QStringLiteral(
        "SELECT /*PRG #4044*/ t.valor, NVL(e.obrigatorio_rateio_custo_pagar, 0),"
        " (SELECT SUM(c.valor) FROM korva_fin.custo_titulo_pagar c WHERE c.sequencial_titulo_pagar = t.sequencial_titulo_pagar)"
        " FROM korva_fin.titulo_pagar t LEFT JOIN korva_fin.especie_titulo e"
        " ON e.sequencial_especie_titulo = t.sequencial_especie_titulo WHERE t.sequencial_titulo_pagar = :1"));
    st->bind(0, titulo);
    st->execute();
    if (!st->next()) return {};
    const double valor = num(st->value(0));
    // Titles of value zero and species whose flag is not 1 are exempt; the LEFT JOIN with NVL puts
    // a title without species in the second group.
    if (valor == 0.0 || st->asInt64(1) != 1) return {};
    // Without cost lines the sum counts as 0 and fails against a total of a cent or more.
    // Comparing the formatted texts ignores binary residue, so 99.9999999 agrees with 100.
    const QString soma = valorTexto(num(st->value(2)));
    const QString total = valorTexto(valor);
    if (soma == total) return {};
    return QStringLiteral("O total do rateio custo ( %1 ) não confere com o \r\nvalor do título ( %2 ) !").arg(soma, total);
}

void copiaCustosParcela(Connection& conn, double valor, qint64 destino, qint64 origem)
{
    if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.custo_titulo_pagar WHERE sequencial_titulo_pagar = :1"),
                    {destino}).toLongLong() > 0)
        return;
    // The order by key fixes which line comes last and so takes the difference.
    auto st = conn.prepare(QStringLiteral(
        "SELECT codigo_objeto_custo, valor, codigo_empenho, origem, id_historico FROM korva_fin.custo_titulo_pagar"
        " WHERE sequencial_titulo_pagar = :1 ORDER BY id_custo_titulo_pagar"));
    st->bind(0, origem);
    st->execute();
    struct Linha { QVariant objeto; double valor; QVariant empenho, origem, historico; };
    QList<Linha> linhas;
    double soma = 0;
    while (st->next()) {
        linhas.append({st->value(0), num(st->value(1)), st->value(2), st->value(3), st->value(4)});
        soma += linhas.last().valor;
    }
    if (linhas.isEmpty()) return;
    // The other lines keep their amounts: source lines of 60.00 and 40.00 for a value of 100.01
    // become 60.00 and 40.01.
    linhas.last().valor = centavos(linhas.last().valor + (valor - soma));
    for (const Linha& l : linhas)
        conn.execute(QStringLiteral("INSERT INTO korva_fin.custo_titulo_pagar (id_custo_titulo_pagar, sequencial_titulo_pagar,"
                                    " codigo_objeto_custo, valor, codigo_empenho, origem, id_historico)"
                                    " VALUES (korva_fin.sq_custo_titulo_pagar.NEXTVAL, :1, :2, :3, :4, :5, :6)"),
                     {destino, l.objeto, l.valor, l.empenho, l.origem, l.historico});
}

// For a title that is found, a quantity that leaves nothing to make (zero, negative, or 1 for a
// contract) ends with both erro and chaves empty, so an empty erro alone does not prove that
// titles were created.
ResultadoParcelas geraParcelas(Connection& conn, const PedidoParcelas& pedido)
{
    ResultadoParcelas r;
    const QString typed = pedido.quantidade.trimmed();
    if (typed.isEmpty()) {
        r.erro = QStringLiteral("Digite a quantidade de parcelas !");
        return r;
    }
    bool ok = false;
    const int quantidade = typed.toInt(&ok);
    if (!ok) {
        r.erro = QStringLiteral("'%1' não é um valor inteiro válido").arg(typed);
        return r;
    }
    if (pedido.previsao) {
        if (!pedido.empresaLocal.isValid() || pedido.empresaLocal.isNull() || pedido.empresaLocal.toString().trimmed().isEmpty()) {
            r.erro = QStringLiteral("É necessário informar a Empresa Local!  ");
            return r;
        }
        if (!pedido.emissao.isValid()) {
            r.erro = QStringLiteral("É necessário informar data de Emissão!  ");
            return r;
        }
    }

    auto st = conn.prepare(QStringLiteral(
        "SELECT numero_titulo, valor, origem, codigo_empresa, sequencial_especie_titulo, codigo_fornecedor,"
        " sequencial_nota_entrada FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :1"));
    st->bind(0, pedido.titulo);
    st->execute();
    if (!st->next()) {
        r.erro = QStringLiteral("Título a pagar %1 não encontrado!").arg(pedido.titulo);
        return r;
    }
    const QString numeroAtual = st->asString(0);
    const double valorTitulo = num(st->value(1));
    // "P" also switches off the value adjustments in the loop, whether it comes from the request
    // or from the source title.
    const QString origem = pedido.previsao ? QStringLiteral("P") : st->asString(2);
    const QVariant empresa = st->value(3), especie = st->value(4), fornecedor = st->value(5), nota = st->value(6);
    st.reset();

    // A contract's current title is already one of the instalments: a quantity of 3 makes 2 new
    // titles, against 3 without a contract.
    const int base = pedido.contrato ? 1 : 0;
    // What equal instalments miss of the contract value: 1000.00 in 3 of 333.33 leaves 0.01, so
    // the last new title gets 333.34.
    const double diferencaContrato = pedido.valorContrato - quantidade * valorTitulo;
    if (const QString erro = pedido.conferirRateio ? verificaRateio(conn, pedido.titulo) : QString();
        !erro.isEmpty() && quantidade - base > 0) {
        r.erro = erro;
        return r;
    }

    platform::db::TransactionIfNone tx(conn);
    const NumeroParcela partes = separaNumero(numeroAtual);
    int contador = 0;
    QDate vencimento;
    for (int i = 1; i <= quantidade - base; ++i) {
        vencimento = vencimentoParcela(pedido.modo, pedido.inicio, vencimento, pedido.passoDias, i);
        double valor = valorTitulo;
        if (origem != QLatin1String("P")) {
            if (i == quantidade && !nota.isNull()) {
                // The sum holds the source title and the copies already inserted, which carry the
                // same note. With a note of 1000.00, a title of 333.33 and a quantity of 2, the
                // second copy gets 1000.00 - 666.66 = 333.34. A remainder of zero or less keeps
                // the title's value. A contract does not get here, as its loop ends at quantidade
                // - 1.
                const double resto = centavos(
                    num(conn.scalar(QStringLiteral("SELECT valor_total FROM korva_mat.nota_entrada"
                                                   " WHERE sequencial_nota_entrada = :1"), {nota}))
                    - num(conn.scalar(QStringLiteral("SELECT SUM(valor) FROM korva_fin.titulo_pagar"
                                                     " WHERE sequencial_nota_entrada = :1"), {nota})));
                if (resto > 0) valor = resto;
            }
            if (pedido.contrato && i == quantidade - 1) valor = centavos(valor + diferencaContrato);
        }
        contador = i == 1 ? contadorInicial(partes, pedido.contrato) : contador + 1;
        const QString numero = montaNumero(partes, contador);
        // Null equals nothing in SQL, so NVL to -1 is what lets two titles without supplier count
        // as duplicates.
        if (conn.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar WHERE numero_titulo = :1"
                                       " AND codigo_empresa = :2 AND sequencial_especie_titulo = :3"
                                       " AND NVL(codigo_fornecedor, -1) = NVL(:4, -1)"),
                        {numero, empresa, especie, fornecedor}).toLongLong() > 0) {
            // The return skips the commit, so the keys collected so far belong to rows that are
            // not kept.
            r.chaves.clear();
            r.erro = QStringLiteral("Operação não permitida! Já existe um título a pagar com este mesmo número, "
                                    "fornecedor, espécie e empresa!");
            return r;
        }
        const qint64 chave = conn.scalar(QStringLiteral("SELECT korva_fin.sq_titulo_pagar.NEXTVAL FROM dual")).toLongLong();
        const bool dadosPrevisao = pedido.previsao;
        // %1 stands in both the column list and the SELECT, which keeps names and values aligned.
        // For a forecast, :emissao and :local fall between :7 and :8, so their values go before
        // the source title's key; otherwise both columns are copied from the source row.
        conn.execute(QStringLiteral("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, numero_titulo,"
                                    " data_vencimento_original, data_vencimento, valor, origem, codigo_usuario,"
                                    " usuario_criacao, data_emissao, codigo_empresa_local, %1)"
                                    " SELECT :1, :2, :3, :3, :4, :5, :6, :7, %2, %3, %1"
                                    " FROM korva_fin.titulo_pagar WHERE sequencial_titulo_pagar = :8")
                         .arg(QLatin1String(kCopiadas),
                              dadosPrevisao ? QStringLiteral(":emissao") : QStringLiteral("data_emissao"),
                              dadosPrevisao ? QStringLiteral(":local") : QStringLiteral("codigo_empresa_local")),
                     // Values in the order their parameters first appear in the text.
                     dadosPrevisao
                         ? std::vector<QVariant>{chave, numero, dia(vencimento), valor, origem, pedido.codigoUsuario,
                                                 pedido.usuario, dia(pedido.emissao), pedido.empresaLocal, pedido.titulo}
                         : std::vector<QVariant>{chave, numero, dia(vencimento), valor, origem, pedido.codigoUsuario,
                                                 pedido.usuario, pedido.titulo});
        copiaCustosParcela(conn, valor, chave, pedido.titulo);
        r.chaves.append(chave);
    }
    tx.commit();
    return r;
}

} // namespace payables
