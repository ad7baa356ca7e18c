/*
 * Decides whether a payable title may be saved or deleted, answering with the text to show the
 * user, or an empty one when nothing stands against it. For a save, the title is a map of column
 * values that the checks also complete with defaults, looked-up keys and derived amounts, so a
 * refusal can leave it partly changed. The first refusal ends the run. The favoured party and the
 * deletion have entry points of their own, while the entity and contract checks also serve the
 * save.
 */
#include "payables/titulos/RegrasTituloPagar.h"

#include <QDateTime>

namespace payables {

using platform::db::Connection;

namespace {

double valorNum(const QVariant& v) { return platform::db::isBlank(v) ? 0.0 : v.toDouble(); }

// Takes a column delivered as a date or as date and time. A blank gives an invalid date, which has
// to be tested before days are counted.
QDate data(const QVariant& v)
{
    if (platform::db::isBlank(v)) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    return v.toDateTime().date();
}

bool existe(Connection& conn, const QString& sql, const std::vector<QVariant>& valores)
{
    return conn.scalar(sql, valores).toLongLong() > 0;
}

} // namespace

QString verificaAntesDeGravar(Connection& conn, QVariantMap& t, const ContextoGravacao& ctx)
{
    // Compared with especie_titulo_usuario further down, whose user names must therefore be in
    // upper case to match.
    const QString usuario = ctx.usuario.trimmed().toUpper();
    if (platform::db::isBlank(t.value("MODALIDADE_PAGAMENTO"))) t["MODALIDADE_PAGAMENTO"] = QStringLiteral("00");

    // The supplier's exit fills the name only for an active supplier that exists. A title of a
    // client (no supplier) takes the client's name: nothing else fills it for a new one.
    if (platform::db::isBlank(t.value("RAZAO_SOCIAL_FORNECEDOR")) && platform::db::isBlank(t.value("CODIGO_FORNECEDOR"))
        && !platform::db::isBlank(t.value("CODIGO_CLIENTE")))
        t["RAZAO_SOCIAL_FORNECEDOR"] = conn.scalar(QStringLiteral("SELECT razao_social FROM korva_fin.cliente WHERE codigo_cliente = :1"),
                                                   {t.value("CODIGO_CLIENTE")});
    // A client code that finds no client ends here too, since the lookup then leaves the name
    // blank.
    if (platform::db::isBlank(t.value("RAZAO_SOCIAL_FORNECEDOR"))) return QStringLiteral("Fornecedor inexistente ou inativo!");

    const QVariant especie = conn.scalar(QStringLiteral("SELECT sequencial_especie_titulo FROM korva_fin.especie_titulo"
                                                        " WHERE codigo_especie = :1"),
                                         {t.value("CODIGO_ESPECIE").toString()});
    if (platform::db::isBlank(especie)) return QStringLiteral("Espécie de título inexistente!");
    t["SEQUENCIAL_ESPECIE_TITULO"] = especie;

    t["FAVORECIDO"] = conn.scalar(QStringLiteral("SELECT SUBSTR(korva_fin.descricao_titulo(:1), 1, 40) FROM dual"),
                                  {t.value("SEQUENCIAL_TITULO_PAGAR")});

    // An academic title names an enrolment of a course of the title's company.
    if (t.value("ORIGEM").toString() == QLatin1String("C")) {
        bool inteiro = false;
        const qlonglong matricula = t.value("DOCUMENTO").toString().trimmed().toLongLong(&inteiro);
        // Text such as "12A" leaves inteiro false, and the || then skips the query; the user gets
        // the same refusal as for an enrolment of another company.
        if (!inteiro
            || !existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva_acad.matricula M JOIN korva_acad.serie S ON S.id_serie = M.id_serie"
                                            " JOIN korva_acad.curso C ON C.id_curso = S.id_curso WHERE M.id_matricula = :1"
                                            " AND C.codigo_empresa = :2"),
                       {matricula, t.value("CODIGO_EMPRESA")}))
            return QStringLiteral("A matrícula informada não pertence a mesma empresa do título!");
    }

    if (ctx.temCustos) {
        const qint64 limite = conn.scalar(QStringLiteral("SELECT NVL(dias_vencimento_futuro_pagar, 0) FROM korva_fin.parametros"
                                                         " WHERE codigo_empresa = :1"),
                                          {t.value("CODIGO_EMPRESA_LOCAL")}).toLongLong();
        const QDate emissao = data(t.value("DATA_EMISSAO")), vencimento = data(t.value("DATA_VENCIMENTO"));
        // A limit of 0, or no parameter row for the collecting company, means no limit, and a
        // missing date skips the check. With a limit of 30, a title issued on 1 March may fall due
        // on 31 March (30 days) but not on 1 April (31 days).
        if (limite > 0 && emissao.isValid() && vencimento.isValid() && emissao.daysTo(vencimento) > limite)
            return QStringLiteral("Data vencimento maior que %1 dias!").arg(limite);
    }

    // The supplier itself, then its entity, must be active.
    if (!platform::db::isBlank(t.value("CODIGO_FORNECEDOR"))) {
        const std::vector<QVariant> fornecedor = {t.value("CODIGO_FORNECEDOR")};
        if (conn.scalar(QStringLiteral("SELECT situacao FROM korva_mat.fornecedor WHERE codigo_fornecedor = :1"), fornecedor).toString()
            == QLatin1String("I"))
            return QStringLiteral("ATENÇÃO: Este fornecedor está inativo !");
        const QVariant entidade = conn.scalar(QStringLiteral("SELECT id_entidade FROM korva_mat.fornecedor WHERE codigo_fornecedor = :1"),
                                              fornecedor);
        if (const QString erro = verificaEntidadeDoFornecedor(conn, entidade); !erro.isEmpty()) return erro;
    }

    // A contract title names a contract of the supplier (titles of exchange contracts excepted).
    if (t.value("ORIGEM").toString() == QLatin1String("T") && valorNum(t.value("CONTRATO_CAMBIO")) == 0) {
        if (valorNum(t.value("ID_CONTRATO")) == 0) return QStringLiteral("É necessário informar o contrato !");
        if (!contratoDoFornecedor(conn, t.value("ID_CONTRATO"), t.value("CODIGO_FORNECEDOR")))
            return QStringLiteral("Este contrato não pertence a este fornecedor !");
    }

    // The abatement is what the occurrences that add to it sum up to.
    const double abatimento = valorNum(conn.scalar(
        QStringLiteral("SELECT SUM(TO_NUMBER(h.complemento)) FROM korva_fin.historico_ocorrencia h"
                       " JOIN korva_fin.ocorrencia_pagar o ON o.id_ocorrencia_pagar = h.id_ocorrencia_pagar"
                       " WHERE h.sequencial_titulo_pagar = :1 AND o.tipo_complemento = 'N' AND o.campo_modificacao = 'A'"
                       " AND o.tipo_modificacao = 'A' AND o.atualiza_titulo = 1"),
        {t.value("SEQUENCIAL_TITULO_PAGAR")}));
    // The sum over no occurrences is null and counts as 0, so the map's amount gives way even
    // then: 50 becomes 40 with occurrences of 30 and 10, and 0 with none.
    if (valorNum(t.value("ABATIMENTO")) != abatimento) t["ABATIMENTO"] = abatimento;

    // The query names no user, so the restriction to one rests on the rows empresas_permitidas
    // gives this connection. A null company matches no row and is refused, here and for the
    // collecting place below.
    if (!existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE codigo_empresa = :1"),
                {t.value("CODIGO_EMPRESA")}))
        return QStringLiteral("Empresa não permitida para este usuário! ");
    if (!existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva.empresas_permitidas WHERE codigo_empresa = :1"),
                {t.value("CODIGO_EMPRESA_LOCAL")}))
        return QStringLiteral("Local de Cobrança não permitido para este usuário! ");

    if (valorNum(t.value("DESCONTO")) != 0.0 && platform::db::isBlank(t.value("DATA_DESCONTO")))
        return QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. "
                              "Por favor, verifique!");

    // Uses the key looked up from the species code above, not one the map arrived with.
    if (!existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva_fin.especie_titulo_usuario WHERE id_especie_titulo = :1"
                                     " AND usuario = :2"),
                {especie, usuario}))
        return QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!");

    // Everything but "%" becomes "V", a blank description included.
    t["TIPO_DESCONTO"] = t.value("DESC_TIPO_DESCONTO").toString() == QLatin1String("%") ? QStringLiteral("P")
                                                                                      : QStringLiteral("V");

    return {};
}

// The account is filled in before the approval is judged, so a refusal leaves the new account in
// the map. When several accounts fit, MIN takes the lowest key; when none does, the account
// becomes null without a refusal.
QString verificaFavorecido(Connection& conn, QVariantMap& t, const ContextoGravacao& ctx)
{
    // Blank, zero and negative codes all mean no favoured party; clearing the account keeps one
    // from an earlier choice from staying on the title.
    if (valorNum(t.value("CODIGO_FAVORECIDO")) <= 0) {
        t["ID_CONTA_CORRENTE_ENTIDADE"] = QVariant();
        return {};
    }
    // The favoured party's account registered under the title supplier's entity.
    t["ID_CONTA_CORRENTE_ENTIDADE"] = conn.scalar(
        QStringLiteral("SELECT MIN(cc.id_conta_corrente_entidade) FROM korva_fin.conta_corrente_entidade cc"
                       " JOIN korva_mat.fornecedor ft ON ft.id_entidade = cc.id_entidade"
                       " JOIN korva_mat.fornecedor fv ON fv.id_entidade = cc.id_entidade_favorecido"
                       " WHERE ft.codigo_fornecedor = :1 AND fv.codigo_fornecedor = :2"),
        {t.value("CODIGO_FORNECEDOR"), t.value("CODIGO_FAVORECIDO")});
    // A blank favorecidoLido counts as 0, so naming a party on an approved title that had none is
    // a change too. The approval is read from the database, not from the map, and only when the
    // party differs.
    if (ctx.alterando && valorNum(t.value("CODIGO_FAVORECIDO")) != valorNum(ctx.favorecidoLido)
        && conn.scalar(QStringLiteral("SELECT situacao_aprovacao FROM korva_fin.titulo_pagar"
                                      " WHERE sequencial_titulo_pagar = :1"),
                       {t.value("SEQUENCIAL_TITULO_PAGAR")}).toString() == QLatin1String("A"))
        return QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário "
                              "desfaça o processo de aprovação!");
    return {};
}

QString verificaEntidadeDoFornecedor(Connection& conn, const QVariant& idEntidade)
{
    // A supplier without an entity passes, but an entity key that finds no row is refused below,
    // because the null result counts as 0 just as an inactive entity does.
    if (platform::db::isBlank(idEntidade)) return {};
    const QVariant ativa = conn.scalar(QStringLiteral("SELECT ativa FROM korva_ven.entidade WHERE id_entidade = :1"), {valorNum(idEntidade)});
    if (valorNum(ativa) != 0) return {};
    return QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
}

// A contract without a supplier is accepted for every supplier. A blank supplier is bound as null,
// which equals nothing, so it matches just those contracts. An unknown contract, or one whose type
// is outside the list, gives false.
bool contratoDoFornecedor(Connection& conn, const QVariant& contrato, const QVariant& fornecedor)
{
    return existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva_fin.contrato C JOIN korva_fin.tipo_contrato TC"
                                       " ON TC.id_tipo_contrato = C.tipo_contrato WHERE C.id_contrato = :1"
                                       " AND TC.tipo IN ('FO', 'DP', 'CG') AND (C.codigo_fornecedor IS NULL OR C.codigo_fornecedor = :2)"),
                  {valorNum(contrato), platform::db::isBlank(fornecedor) ? QVariant() : QVariant(valorNum(fornecedor))});
}

QString verificaExclusao(Connection& conn, qint64 titulo, const QString& origem, bool pelaOrigem)
{
    // Only the first letter of the origin counts. contains() is true for an empty text, so the
    // isEmpty test is what lets a title without origin through. pelaOrigem lifts this restriction
    // but not the approval checks below.
    if (!pelaOrigem && QStringLiteral("MTAO").contains(origem.left(1)) && !origem.isEmpty())
        return QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                              "Adiantamentos e Conversão por suas respectivas Telas!");
    // Unless this setting is 1, approval records do not stop a deletion; a null reads as 0.
    const QVariant aprovacao = conn.scalar(QStringLiteral("SELECT aprovacao_pagamento FROM korva.config_korva"));
    if (aprovacao.toLongLong() != 1) return {};
    struct Tipo { const char* tipo; const char* mensagem; };
    static const Tipo tipos[] = {
        {"A", "Atenção! Não é permitido excluir um título já aprovado!"},
        {"V", "Atenção! Não é permitido excluir um título já vistado!"},
        {"R", "Atenção! Não é permitido excluir um título reprovado!"},
    };
    // The order of the table picks the message: a title with both "A" and "V" records is reported
    // as approved.
    for (const Tipo& tp : tipos)
        if (existe(conn, QStringLiteral("SELECT COUNT(*) FROM korva_fin.titulo_pagar_aprovacao WHERE"
                                        " sequencial_titulo_pagar = :1 AND tipo = :2"),
                   {titulo, QString::fromLatin1(tp.tipo)}))
            return QString::fromUtf8(tp.mensagem);
    return {};
}

} // namespace payables
