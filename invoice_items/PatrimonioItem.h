#pragma once
// The "Patrimônio" tab of the item editor: the data from which the fixed assets of an item
// are made (first asset code, description, category, brand and model, depreciation, cost
// object, place and person responsible, aggregated asset), the series and plates of the
// item's assets, its locations by cost object and the CIAP instalments of its ICMS credit.
//
// Every control is bound to the item row (the invoice editor's Q_Item_Entrada). The assets
// are made by korva_mat.pkg_item_entrada when the item is saved: GerarBem for a new item,
// atualizaDadosBemPatrimonio for a stored one (which still makes them when the item was
// stored before it had any). Asset codes are numbered per company; they are checked and
// taken inside the save's transaction, which holds the database's write lock, so two users
// never get the same code.
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class TF_Nota_Entrada_Detalhe_Item_Novo;
class QComboBox;
class QMenu;
namespace platform::db {
class Dataset;
class Query;
} // namespace platform::db
namespace platform::ui {
class Button;
class MenuItem;
class DBCheckBox;
class DBEdit;
class DBMemo;
class DBText;
class Edit;
class Grid;
class Label;
class PageControl;
class Panel;
class SpeedButton;
class TabSheet;
} // namespace platform::ui

// The asset of a code (parameter CODIGO_BEM): its ID_BEM and DESCRICAO.
extern const char* const SqlBemPorCodigo;

// What the item's save does with its asset data on the item row alone, with or without the
// item editor: the stored asset of the item's first asset code brought up to date from the
// row (nothing without a code); the aggregated asset's description and id from its code
// (both emptied without one, kept when no asset has it); the brand's and model's ids from
// their codes (the model within the brand).
void AtualizaBemDoItem(platform::db::Dataset& item);
void AtualizaAgregadoDoItem(platform::db::Dataset& item);
void CompletaMarcaModeloDoItem(platform::db::Dataset& item);
// The place's description (DESC_LOCAL) from the item's place id (ID_LOCAL_BEM) while the row
// is in edit, null for an id of no place; a blank id or a row not in edit is left as it is.
void CompletaLocalDoItem(platform::db::Dataset& item);

class PatrimonioItem {
public:
    explicit PatrimonioItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela);
    ~PatrimonioItem();

    // Set-up when the item editor is shown, after the category's asset settings are read.
    void Prepara();
    // The checks when the item editor closes: the CIAP instalments, then the locations by
    // cost object (their cost objects written into the assets). False keeps it open.
    bool Fecha();

    // ---- operations the invoice editor's item save calls
    bool GerarBem();
    void atualizaDadosBemPatrimonio();
    void Base_Depreciacao_Bem();
    // Stores the item row without its dataset events (no asset generation, no CIAP check);
    // false after the CIAP-value refusal. The item editor then asks to save the item for
    // good when it closes.
    bool gravarItemSemEventos();
    bool validaSomaParcelaCIAPBem();
    // Deletes the item's CIAP instalments and commits the connection's open transaction.
    void excluirCiapItem(double sequencialItemEntrada);
    // The aggregated asset's description and id from its code (both emptied without one).
    void AtualizaAgregado();
    // The brand's and model's ids from their codes (the model within the brand).
    void CompletaMarcaModelo();
    // With asset control: the received asset's code editable only while it is empty, the
    // depreciation flag from the asset category, no CIAP base without CIAP.
    void LiberaCodigoBem();

    // ---- handlers
    void TabSheet1Enter();
    void pcPatrimonioChange();
    void DBEdit34Enter();
    void DBEdit34Exit();
    void DBEdit29Exit();
    void DBEdit22Exit();
    void DBEdit25Exit();
    void DBEdit24Exit();
    void DBEdit23Exit();
    void DBEdit28Exit();
    void DBEdit31Exit();
    void DBEdit35Exit();
    void SpeedButton8Click();
    void SpeedButton3Click();
    void B_MarcaClick();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton9Click();
    void b_AdicionaHistoricoClick();
    void b_ExcluiHistoricoClick();
    void cbGerarCIAPClick();
    void DBValorCreditoEnter();
    void DBValorCreditoExit();
    void cbNumeroParcelaChange();
    void cbNumeroParcelaExit();
    void bGerarParcelasClick();

    // The last footer sum of the location quantities.
    double qtde_objeto = 0;
    double valorBaseCiapOld = 0, valorBaseCiapNew = 0;
    // The clearing guard of the CIAP box: armed after the set-up at show time.
    bool LimpezaCiapArmada = false;

    platform::db::Query& Q_Localizacao_Bem();
    platform::db::Query& Q_Bens();
    platform::db::Query& Q_CiapBem();
    // The series and plates of the item, read again.
    void AbreSeriePlaca();
    void AbreCiap();
    // The next free asset code of the item's company.
    qint64 ProximoCodigoBem();


    // A control of this object by its name (the item editor and the tests reach them so),
    // nullptr for a name it has not.
    QObject* objetoControle(const QString& nome) const;
    template <class T>
    T* controle(const char* nome) const
    {
        return dynamic_cast<T*>(objetoControle(QString::fromLatin1(nome)));
    }

private:
    void MontaControles();
    void MontaGeralDepreciacao();
    void MontaLocalizacao();
    void MontaComplementoSerieCiap();
    void LigaEventos(platform::ui::TabSheet* aba);
    void RegrasCaixaCiap(bool montagem);
    void SomaLocalizacao();
    double ValorParcela() const;
    void DefineValorParcela(double valor);
    void DistribuiObjetosCusto();
    bool OperacaoComBens() const;   // asset control with "A" or "T"
    platform::db::Dataset& Item() const;
    QVariant Valor(const char* campo) const;
    double Numero(const char* campo) const;
    void Define(const char* campo, const QVariant& valor);
    bool Editando() const;

    TF_Nota_Entrada_Detalhe_Item_Novo& m_janela;
    struct Private;
    std::unique_ptr<Private> d;
};
