// The save's items of the mapping windows: the window's answers to the items' writing
// (GravacaoItensEntrada.h) and its variant of the columns.
#include "xml_import/NucleoDePara.h"

#include "xml_import/DeParaV3Comum.h"
#include "xml_import/GravacaoItensEntrada.h"

#include "shell/U_KORVA.h"

#include <optional>

namespace {

// Connects the save of the items to the window through two channels. gravaItens copies the
// window's state and switches into a parameter block, then runs the writer on the auxiliary item
// rows. While it runs, the writer asks its questions and reports its findings through
// RespostasDaJanela, which forwards them to the window's own methods. The adapter holds a plain
// reference, so the window has to outlive it.
class RespostasDaJanela final : public xml_import::JanelaDaGravacaoItens {
public:
    explicit RespostasDaJanela(NucleoDePara& janela) : w(janela) {}
    bool almoxarifadoDoMaterial(double almoxarifado, double material) override
    {
        return w.validaAlmoxarifadoMaterial(almoxarifado, material);
    }
    void validaUnidade(const QString& unidade) override { w.validaUnidadeMedida(unidade); }
    double quantidadeNaUnidade(double material, double quantidade, double convertida, const QString& unidade) override
    {
        return w.retornaQtd(material, quantidade, convertida, unidade);
    }
    // Raises a flag of the window; nothing here lowers it again between items.
    void creditaImposto() override { w.setGeraCustoMedio(true); }
    // gravaParametrosCte takes no rates as arguments, so they are lent to it through
    // AliquotasItemGravado for the length of this call.
    void aprendeParametrosCte(const xml_import::AliquotasDoItem& a) override
    {
        w.AliquotasItemGravado() = NucleoDePara::AliquotasItem{a.icms, a.ipi, a.pis, a.cofins};
        struct Limpa {
            std::optional<NucleoDePara::AliquotasItem>& a;
            // Clearing in a destructor also covers an exception from gravaParametrosCte, so one
            // item's rates cannot linger for a later call.
            ~Limpa() { a.reset(); }
        } limpa{w.AliquotasItemGravado()};
        w.gravaParametrosCte();
    }

private:
    NucleoDePara& w;
};

} // namespace

void NucleoDePara::gravaItens(double nota)
{
    xml_import::ParametrosGravacaoItens p;
    p.nota = nota;
    p.empresa = CodigoEmpresa;
    // Set before the total below, which reads it to choose the member name.
    p.tributacao.cte = EspecieDocumento() == QStringLiteral("CTe");
    // A blank total counts as 0 without being parsed.
    p.tributacao.totalDocumento =
        m_ValorTotal.trimmed().isEmpty() ? 0 : xml_import::valorDoDocumento(m_ValorTotal, p.tributacao.cte ? "vTPrest" : "vNF");
    p.tributacao.baseCteDoDocumento = Geracao.baseCteDoDocumento;
    p.tributacao.valoresNfeCalculados = Geracao.valoresNfeCalculados;
    p.tributacao.basesPisCofinsPeloPis = Geracao.basesPisCofinsPeloPis;
    p.tributacao.basesVaziasPeloValor = Geracao.basesVaziasPeloValor;
    p.quantidadePorConversao = m_calcula_qtd != 0;
    p.impostoEntradaAutomatico = m_vImpostoEntradaAutomatico;
    p.apontaRetornoRemessa = m_vRealizaApontamentoRetornoNotaRemessa == 1;
    p.destacaIpiDoMaterial = Geracao.destacaIpiDoMaterial;
    p.quantidadeNoItem = Geracao.quantidadeNoItem;
    p.valorTotalComIpi = Geracao.valorTotalComIpi;
    p.unidadeEntradaEstoque = Geracao.unidadeEntradaEstoque;
    p.situacaoIcmsNoItem = Geracao.situacaoIcmsNoItem;
    RespostasDaJanela respostas(*this);
    xml_import::GravacaoItensEntrada(m_RxMemoryDataAux, p, respostas).grava();
}
