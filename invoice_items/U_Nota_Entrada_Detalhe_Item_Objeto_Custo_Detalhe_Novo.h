#pragma once
// TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo ("Detalhes da Distribuição
// Financeira"): the record editor of one row of an item's financial distribution, on the
// distribution tab's list (DistribuicaoItem.h). It chooses where the row's value goes (a
// commitment or, with the unified chart of accounts, an account; a cost object; an asset;
// the fuel and odometer of a fleet vehicle; an industrial or fleet maintenance order),
// checks each value when its field is left and shows the stored totals of the item. Saving
// is the base window's: the row's checks run on the list before it is posted.
#include "shell/C_DetailGrid2.h"

#include <memory>

class DistribuicaoItem;
class TF_Nota_Entrada_Detalhe_Item_Novo;
namespace platform::db {
class DataSource;
class Statement;
}

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo : public TF_DetailGrid2 {
public:
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* owner, TF_Nota_Entrada_Detalhe_Item_Novo& item,
                                                         DistribuicaoItem& distribuicao);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() override;

    // The setting PLANO_CONTAS_UNIFICADO, read at every opening.
    int plano_contas_unificado() const;
    void setPlano_contas_unificado(int valor);
    // The category asks for the asset of each row (INFORMAR_EQUIPAMENTO_ITEM = 1).
    bool InformarEquipamento() const { return m_informarEquipamento; }
    // The groups the last opening showed: "Frotas" (a fuel of a category that asks for the
    // asset), "Manutenção Industrial" and "Ordem de Serviço Frotas" (the category's kind of
    // maintenance order, when it demands one).
    bool MostraFrotas() const { return m_frotas; }
    bool MostraManutencaoIndustrial() const { return m_manutencaoIndustrial; }
    bool MostraOrdemServicoFrotas() const { return m_ordemServicoFrotas; }
    // The dialog's height without and with the group "Frotas".
    static constexpr int AlturaCurta = 300;
    static constexpr int AlturaComFrotas = 370;
    // The account check of the unified chart: the row's cost object fixed, free or cleared
    // by the account's cost centre and cost objects.
    void verifica_conta_contabil(const QString& codigo_empenho);
    // What the last account check read: the account's cost-centre flag, its number of cost
    // objects and the company it belongs to.
    int CentroDeCusto() const { return m_centroCusto; }
    int ObjetosDaConta() const { return m_objetosConta; }
    QVariant EmpresaDaConta() const { return m_empresaConta; }

    void FormShow();
    void B_NovoClick();
    void DBEdit2Exit();
    void DBEdit1Exit();
    void DBEdit4Exit();
    void DBEdit3Exit();
    void b_empenhoClick();
    void b_objeto_custoClick();
    void b_equipamentoClick();
    void DBEditNROSExit();
    void DBEdit6Exit();
    void b_pesquisaOrdemServicoFrotasClick();   // industrial maintenance orders
    void b_OrdemServicoFrotasClick();           // fleet maintenance orders of the row's asset

    // The asset box takes the focus, where it can (after a refused asset). The controls are
    // in the private struct; tests find a control by its name, component<ui::DBEdit>("DBEdit4").
    void FocaBem();

private:
    void Atualiza_Valores();
    // A value chosen in a search (null: none) goes to the row's field and the field's exit
    // runs, as for a typed value.
    void Escolhido(const QVariant& valor, const char* campo,
                   void (TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo::*saida)());
    // The row's asset code, which a fleet order needs ("É Necessário Infromar o Bem!").
    QString BemDaOrdemFrotas() const;
    void Trava(bool travado);
    QVariant Empresa() const;
    QVariant Nota() const;
    QVariant Material() const;
    bool AplicacaoDireta() const;   // the item's "Aplicação Direta" is ticked
    int referenciada() const;       // the invoice editor's answer for the related documents
    // Binds :empresa, :material and the related-documents restriction where the text has them.
    void ligaParametros(platform::db::Statement& st) const;
    TF_Nota_Entrada_Detalhe_Item_Novo& m_item;
    DistribuicaoItem& m_distribuicao;
    std::unique_ptr<platform::db::DataSource> m_totais;
    bool m_informarEquipamento = false;
    bool m_frotas = false, m_manutencaoIndustrial = false, m_ordemServicoFrotas = false;
    int m_centroCusto = 0, m_objetosConta = 0;
    QVariant m_empresaConta;
    struct Private;
    std::unique_ptr<Private> d;
};
