/*
 * Works out what an opening title shows, locks or takes as a default, from a state copied at
 * construction; those answers touch neither window nor database. The free functions do the outside
 * work: two write into a title dataset the caller passes, without posting it, and two read one
 * value each from the database.
 */
#include "payables/janelas/AberturaTitulo.h"

#include "payables/ApoioJanelas.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "shell/U_KORVA.h"

namespace payables {

AberturaTitulo::AberturaTitulo(EstadoAberturaTitulo estado) : m_e(std::move(estado)) {}

AberturaTitulo::Aprovacao AberturaTitulo::aprovacao() const
{
    // Comes first, so a new title or a disabled setting has no rule whatever its situation. With
    // the rule on, "V" gives PrevisaoAprovada for origin P and Travado for origin M, and an empty
    // situation gives Livre.
    if (!m_e.edicao || !m_e.aprovacaoPagamento) return Aprovacao::SemRegra;
    const bool travado = m_e.situacaoAprovacao == QLatin1String("A") || m_e.situacaoAprovacao == QLatin1String("V");
    if (!travado) return Aprovacao::Livre;
    return m_e.origem == QLatin1String("P") ? Aprovacao::PrevisaoAprovada : Aprovacao::Travado;
}

bool AberturaTitulo::abaNotaEntrada() const
{
    return m_e.origem == QLatin1String("M") || m_e.origem == QLatin1String("T") || m_e.origem == QLatin1String("A");
}

bool AberturaTitulo::origemLivre() const
{
    return !(m_e.origem == QLatin1String("P") && m_e.cadastroContrato);
}

bool AberturaTitulo::origemEscolhidaDeNovo() const
{
    return !m_e.daNota && m_e.integrado;
}

bool AberturaTitulo::semNovoTitulo() const
{
    return m_e.origem == QLatin1String("T") || (m_e.origem == QLatin1String("P") && m_e.cadastroContrato);
}

AberturaTitulo::TravaNota AberturaTitulo::travaNota() const
{
    // A closed invoice wins when the title also has an entry-tax rule.
    if (m_e.notaFechada) return TravaNota::NotaFechada;
    return m_e.tributacaoEntrada ? TravaNota::TributoEntrada : TravaNota::Nenhuma;
}

std::optional<QString> AberturaTitulo::origemPadrao() const
{
    if (m_e.editando && m_e.origem.isEmpty()) return QStringLiteral("M");
    return std::nullopt;
}

bool preparaTituloDaNota(platform::db::Dataset& titulo, const QString& flag, bool vencimentoProposto)
{
    // Only "Adiciona" can lose its dates; "AdicionaImpostoRetido" keeps them yet also returns
    // true, and "Modifica" changes nothing and returns false.
    if (flag == QLatin1String("Adiciona") && !vencimentoProposto) {
        titulo.fieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL")).clear();
        titulo.fieldByName(QStringLiteral("DATA_VENCIMENTO")).clear();
    }
    return flag == QLatin1String("Adiciona") || flag == QLatin1String("AdicionaImpostoRetido");
}

void preencheTituloDevolucao(platform::db::Dataset& titulo, const TituloDevolucao& devolucao, const QDateTime& agora)
{
    titulo.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(devolucao.empresa);
    titulo.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(devolucao.cliente);
    titulo.fieldByName(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"))
        .setAsString(BuscaValor(QStringLiteral("KORVA_MAT.Fornecedor"), QStringLiteral("Razao_Social"), QStringLiteral("Codigo_Fornecedor"),
                                QString(), devolucao.cliente)
                         .toString());
    titulo.fieldByName(QStringLiteral("VALOR")).setAsFloat(devolucao.valor);
    titulo.fieldByName(QStringLiteral("DATA_EMISSAO")).setValue(agora);
}

bool chequeJaPedido(double chave)
{
    return apoio::conexao()
               .scalar(QStringLiteral("SELECT PEDIDO_CHEQUE FROM korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :1"), {chave})
               .toInt() == 1;
}

std::optional<bool> permiteAlterarDistribuicao()
{
    platform::db::Query u;
    // USER is the database session's login, so the right follows the connection.
    u.setSql(QStringLiteral("SELECT ALTERAR_DISTRIBUICAO FROM korva_rh.funcionario WHERE USERNAME = USER"));
    u.open();
    // No employee row is told apart from a right that is denied, so callers must handle both.
    if (u.isEmpty()) return std::nullopt;
    return u.field(0).asFloat() != 0;
}

} // namespace payables
