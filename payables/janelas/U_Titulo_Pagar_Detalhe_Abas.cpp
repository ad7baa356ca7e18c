// The title editor's tabs beyond the document and the cost lines: the favoured party, the
// payment history, occurrences and attachments with their line editors, the invoices (or
// an advance's compensation), cancelled electronic payments, the conversion, the advances
// that paid the title and cancelled settlements; the minimum term checked on closing and the
// exits that keep charges and discounts consistent.
#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/ApoioJanelas.h"
#include "payables/janelas/HistoricoPagamentoTitulo.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_p.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/janelas/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/text/Format.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>

using namespace platform;
namespace ui = platform::ui;
using platform::db::DatasetState;
using platform::db::Field;

namespace {

using payables::apoio::conexao;
using payables::apoio::vazio;

using payables::apoio::layoutDe;

// Builds a read-only grid bound to `ds`, from pairs of field name and caption. Captions are
// decoded as UTF-8 because they carry accents, while the field names are plain Latin-1 text.
// alinhaValores runs once the columns of the list are in place, so a column a caller adds
// afterwards, such as "Arquivo" in the attachment grid, has to be set up by that caller. `pai`
// becomes the Qt parent, which owns and deletes the grid.
ui::Grid* grade(QWidget* pai, const char* nome, db::DataSource* ds, std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = new ui::Grid(pai, QString::fromLatin1(nome));
    ui::setClassIdentity(g, "TDBGrid");
    g->setDataSource(ds);
    g->setReadOnly(true);
    for (const auto& [campo, titulo] : colunas) g->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    payables::apoio::alinhaValores(g);
    return g;
}

// Gives the same display format to the listed fields. A field the query does not have is skipped
// without an error. The format is set on the Field objects, which is why the callers run this from
// the queries' afterOpen handlers, when the fields exist.
void formata(db::Query& q, std::initializer_list<const char*> campos, const QString& formato)
{
    for (const char* c : campos)
        if (Field* f = q.findField(QString::fromLatin1(c))) f->displayFormat = formato;
}

// Runs a one-parameter query again for another key. The close comes first so that open() executes
// the statement with the new value instead of leaving the rows of the previous title in place. It
// also serves as a plain refresh when the key is the same, as after an occurrence is added or
// deleted.
void reabre(db::Query& q, const char* parametro, const QVariant& valor)
{
    q.close();
    q.paramByName(QString::fromLatin1(parametro)).setValue(valor);
    q.open();
}

// A modal window created for one showing and released afterwards, also on error.
template <class Janela, class Prepara>
void mostraUmaVez(QWidget* dono, Prepara&& prepara)
{
    // The window belongs to the unique_ptr and not just to its Qt parent, so it goes away when
    // this function ends instead of piling up under the editor at each click. `prepara` runs
    // before showModal, therefore whatever it sets is already there when the window appears.
    auto janela = std::make_unique<Janela>(dono);
    prepara(*janela);
    janela->showModal();
}

} // namespace

// ------------------------------------------------------------------ layout

void TF_Titulo_Pagar_Detalhe::montaFavorecido()
{
    // The tab has no query of its own. Its controls show fields of the list's title record, so
    // what edtFavorecidoExit writes into that record appears here without a refresh.
    db::DataSource* ds = &d->Lista.DS_TituloPagar();
    d->tbFavorecido = d->PageControl1->addPage(QStringLiteral("tbFavorecido"), QStringLiteral("Favorecido"));
    auto* f = new QFormLayout;
    layoutDe(d->tbFavorecido)->addLayout(f);
    // Creates a bound text, stores it in the pointer passed by reference and returns the same
    // pointer, so one expression can both keep the control and place it in the layout.
    auto texto = [&](ui::DBText*& t, const char* nome, const char* campo) {
        t = new ui::DBText(d->tbFavorecido, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    d->edtFavorecido = new ui::DBEdit(d->tbFavorecido, QStringLiteral("edtFavorecido"));
    d->edtFavorecido->setDataSource(ds);
    d->edtFavorecido->setDataField(QStringLiteral("CODIGO_FAVORECIDO"));
    d->btnFavorecido = new ui::SpeedButton(d->tbFavorecido, QStringLiteral("btnFavorecido"), QStringLiteral("..."));
    auto* l = new QHBoxLayout;
    l->addWidget(d->edtFavorecido);
    l->addWidget(d->btnFavorecido);
    l->addWidget(texto(d->txtFavorecido, "txtFavorecido", "RAZAO_FAVORECIDO"));
    f->addRow(QStringLiteral("Favorecido"), l);
    // A throwaway pointer: the next four texts need no later access, so each call overwrites it.
    // The controls themselves stay alive because tbFavorecido is their parent.
    ui::DBText* t = nullptr;
    f->addRow(QStringLiteral("Banco"), texto(t, "txtBancoFavorecido", "BANCO_FAV"));
    f->addRow(QStringLiteral("Agência"), texto(t, "txtAgenciaFavorecido", "CODIGO_AGENCIA_FAV"));
    f->addRow(QStringLiteral("Conta"), texto(t, "txtContaFavorecido", "CONTA_CORRENTE_FAV"));
    f->addRow(QStringLiteral("Razão Social"), texto(t, "txtRazaoFavorecido", "RAZAO_FAVORECIDO"));
    // The label is kept in the private struct because ajustaRotuloFavorecido swaps its text
    // between CNPJ and CPF according to the kind of person of the favoured account.
    d->lblCNPJ = new ui::Label(d->tbFavorecido, QStringLiteral("lblCNPJ"), QStringLiteral("CNPJ"));
    f->addRow(d->lblCNPJ, texto(d->txtCNPJ, "txtCNPJ", "CGC_FAVORECIDO"));
    AoClicar(d->btnFavorecido, this, [this] { btnFavorecidoClick(); });
    // Leaving the field looks the typed code up and fills the name, tax number and bank data.
    // btnFavorecidoClick calls the same routine after a choice in the search, so both ways of
    // entering a code end with the same fields filled.
    d->edtFavorecido->OnExit = [this] { edtFavorecidoExit(); };
    d->edtFavorecido->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) {
        // F3 bypasses the button's own click, so its enabled state is tested here.
        // AbreAbasDoTitulo disables the button once the title has payment instructions, and the
        // shortcut has to obey that lock as well. The key code is zeroed before the search opens,
        // so the key counts as used.
        if (k == Qt::Key_F3 && d->btnFavorecido->isEnabled()) {
            k = 0;
            btnFavorecidoClick();
        }
    };
}

void TF_Titulo_Pagar_Detalhe::montaHistoricoPagamento()
{
    d->TabSheet3 = d->PageControl1->addPage(QStringLiteral("TabSheet3"), QStringLiteral("Histórico Pagamento"));
    // The helper object is a temporary that works on the two queries it is given. The statements
    // live in Q_Baixa and Q_Resumo, not in the helper, which is why AbreAbasDoTitulo can build
    // another one over the same queries later.
    payables::HistoricoPagamento(d->Q_Baixa, d->Q_Resumo).prepara();

    auto* barra = new QHBoxLayout;
    d->b_imprimir = new ui::SpeedButton(d->TabSheet3, QStringLiteral("b_imprimir"), QStringLiteral("&Imprime"));
    barra->addWidget(d->b_imprimir);
    barra->addStretch();
    layoutDe(d->TabSheet3)->addLayout(barra);
    d->DBGrid1 = grade(d->TabSheet3, "DBGrid1", &d->DS_Baixa,
                    {{"CONCILIADO", "Conc."}, {"DATA", "Data"}, {"CODIGO_TIPO_BAIXA", "Tipo"}, {"CIFRA", "Moeda"}, {"VALOR_BRUTO", "Bruto"},
                     {"ACRESCIMOS", "Acréscimos"}, {"DESCONTOS", "Descontos"}, {"VALOR_LIQUIDO", "Líquido"}, {"VALOR_COTACAO", "Cotação"},
                     {"CODIGO_BANCO", "Banco"}, {"CODIGO_AGENCIA", "Agência"}, {"NUMERO_CONTA", "Conta"}, {"SITUACAO", "Situação"},
                     {"DOCUMENTO", "Documento"}, {"OBSERVACAO", "Observações"}, {"USUARIO", "Usuário"}, {"DATA_CRIACAO", "Data Criação"}});
    // Rows with ESTORNO equal to 1 are written in red and the others in black. A selected cell is
    // left untouched so that its text keeps the selection colour and stays readable on the
    // selection background.
    d->DBGrid1->onCustomDrawCell = [](const ui::GridRow& row, const ui::GridColumn&, ui::CellStyle& s) {
        if (!s.selected) s.text = row.value(QStringLiteral("ESTORNO")).toInt() == 1 ? QColor(Qt::red) : QColor(Qt::black);
    };
    layoutDe(d->TabSheet3)->addWidget(d->DBGrid1);
    payables::apoio::menuDaGrade(this, d->DBGrid1, QStringLiteral("PopupMenuHistorico"),
                                 {{"MenuItem6", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), d->b_imprimir}});
    // The strip of the currency panels (placed by position, see ajustaPaineisMoeda).
    d->pPaineisMoeda = new QWidget(d->TabSheet3);
    d->pPaineisMoeda->setObjectName(QStringLiteral("pPaineisMoeda"));
    // The strip is not managed by a layout inside, so its minimum size has to hold the panels
    // placed on it. The national panel covers x from 185 to 793 (185 + 608) and the full height of
    // 176. A larger panel needs a larger minimum here, otherwise it is cut off.
    d->pPaineisMoeda->setMinimumSize(940, 176);
    auto* painel = d->pMoedaNacional = new ui::Panel(d->pPaineisMoeda, QStringLiteral("pMoedaNacional"));
    painel->setGeometry(185, 0, 608, 176);
    auto* f = new QFormLayout(painel);
    d->lbMoedaNacional = new ui::Label(painel, QStringLiteral("lbMoedaNacional"), QStringLiteral("Moeda Nacional"));
    f->addRow(d->lbMoedaNacional);
    // These texts draw on two sources: the original and updated values come from the title record
    // of the list, the settled values from the summary query Q_Resumo. Reloading just one of them
    // leaves the other half of the panel at its earlier state.
    auto texto = [&](db::DataSource* ds, const char* nome, const char* campo) {
        auto* t = new ui::DBText(painel, QString::fromLatin1(nome));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    f->addRow(QStringLiteral("Original"), texto(&d->Lista.DS_TituloPagar(), "DBTextOriginal", "VALOR_TITULO"));
    f->addRow(QStringLiteral("Atualizado"), texto(&d->Lista.DS_TituloPagar(), "DBTextAtualizado", "VALOR_ATUALIZADO"));
    d->LbNacional = new ui::Label(painel, QStringLiteral("LbNacional"), QStringLiteral("Liquidado"));
    f->addRow(d->LbNacional, texto(&d->DS_Resumo, "DBTextLiquidado", "VALOR_LIQUIDADO_N"));
    // Created without text: AbreAbasDoTitulo writes the title's currency symbol and a suffix into
    // it each time a title is opened. The two "Liquidado" rows below are likewise shown, hidden
    // and renamed there.
    d->lbMoedaEstrangeira = new ui::Label(painel, QStringLiteral("lbMoedaEstrangeira"));
    f->addRow(d->lbMoedaEstrangeira);
    d->LbEstrangeira1 = new ui::Label(painel, QStringLiteral("LbEstrangeira1"), QStringLiteral("Liquidado"));
    d->DBTextEstrangeira1 = texto(&d->DS_Resumo, "DBTextEstrangeira1", "VALOR_LIQUIDADO1_E");
    f->addRow(d->LbEstrangeira1, d->DBTextEstrangeira1);
    d->LbEstrangeira2 = new ui::Label(painel, QStringLiteral("LbEstrangeira2"), QStringLiteral("Liquidado"));
    d->DBTextEstrangeira2 = texto(&d->DS_Resumo, "DBTextEstrangeira2", "VALOR_LIQUIDADO2_E");
    f->addRow(d->LbEstrangeira2, d->DBTextEstrangeira2);
    // A plain label in spite of its name: the open amount is computed by
    // HistoricoPagamento::emAberto and put here as text, so it does not follow the record by
    // itself and has to be set again when the payments change.
    d->DBText11 = new ui::Label(painel, QStringLiteral("DBText11"));
    f->addRow(QStringLiteral("Em Aberto"), d->DBText11);
    layoutDe(d->TabSheet3)->addWidget(d->pPaineisMoeda);
    AoClicar(d->b_imprimir, this, [this] { b_imprimirClick(); });
}

void TF_Titulo_Pagar_Detalhe::montaOcorrencias()
{
    d->TabSheet5 = d->PageControl1->addPage(QStringLiteral("TabSheet5"), QStringLiteral("Ocorrências"));
    // H.* brings the columns the delete rules read, among them ORIGEM, DATA_CRIACAO and
    // SEQUENCIAL_NOTA_ENTRADA. The logistics key comes from a subquery, so several logistics rows
    // cannot multiply an occurrence; it is null when there is none, and b_del_ocorrenciaClick
    // relies on that. The left join keeps an occurrence whose type no longer exists.
    // OBSERVACAO_MOSTRAR is the observation cut to 250 characters for the grid.
    d->Q_HistoricoOcorrencia.setSql(QStringLiteral(
        "SELECT H.*, O.DESCRICAO DESCRICAO_OCORRENCIA, O.CAMPO_MODIFICACAO, SUBSTR(H.OBSERVACAO, 1, 250) OBSERVACAO_MOSTRAR,"
        " (SELECT MAX(L.ID_OCORRENCIA_LOGISTICA) FROM korva_fin.ocorrencia_logistica L"
        "  WHERE L.ID_HISTORICO_OCORRENCIA = H.ID_HISTORICO_OCORRENCIA) ID_OCORRENCIA_LOGISTICA"
        " FROM korva_fin.historico_ocorrencia H LEFT JOIN korva_fin.ocorrencia_pagar O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
        " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY H.DATA_CRIACAO, H.SEQUENCIAL_TITULO_PAGAR"));
    d->Upd_HistoricoOcorrencia.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.historico_ocorrencia (ID_HISTORICO_OCORRENCIA, ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR, DATA,"
        " USUARIO, COMPLEMENTO, OBSERVACAO, DATA_CRIACAO) VALUES (:ID_HISTORICO_OCORRENCIA, :ID_OCORRENCIA_PAGAR,"
        " :SEQUENCIAL_TITULO_PAGAR, :DATA, :USUARIO, :COMPLEMENTO, :OBSERVACAO, :DATA_CRIACAO)"));
    // DATA_CRIACAO is left out of the update on purpose of the delete rule: occurrences that
    // change the title are undone by creation order, and an edit must not move one of them in that
    // order. The :OLD_ parameter finds the row by the key it had when it was read.
    d->Upd_HistoricoOcorrencia.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.historico_ocorrencia SET ID_OCORRENCIA_PAGAR = :ID_OCORRENCIA_PAGAR, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,"
        " DATA = :DATA, USUARIO = :USUARIO, COMPLEMENTO = :COMPLEMENTO, OBSERVACAO = :OBSERVACAO"
        " WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
    d->Upd_HistoricoOcorrencia.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.historico_ocorrencia WHERE ID_HISTORICO_OCORRENCIA = :OLD_ID_HISTORICO_OCORRENCIA"));
    d->Q_HistoricoOcorrencia.setUpdateObject(&d->Upd_HistoricoOcorrencia);
    // With cached updates a post stays in memory until the updates are applied through the three
    // statements above. The joined query cannot be written directly, so a column missing from
    // those statements is not stored, even when it is edited in the dataset.
    d->Q_HistoricoOcorrencia.setCachedUpdates(true);
    d->Q_HistoricoOcorrencia.afterInsert = [this](db::Dataset&) { Q_HistoricoOcorrenciaAfterInsert(); };
    d->Q_HistoricoOcorrencia.beforePost = [this](db::Dataset&) { Q_HistoricoOcorrenciaBeforePost(); };
    d->Q_HistoricoOcorrencia.beforeDelete = [this](db::Dataset&) { Q_HistoricoOcorrenciaBeforeDelete(); };

    auto* barra = new QHBoxLayout;
    d->b_add_ocorrencia = new ui::SpeedButton(d->TabSheet5, QStringLiteral("b_add_ocorrencia"), QStringLiteral("Adiciona"));
    d->b_del_ocorrencia = new ui::SpeedButton(d->TabSheet5, QStringLiteral("b_del_ocorrencia"), QStringLiteral("Exclui"));
    barra->addWidget(d->b_add_ocorrencia);
    barra->addWidget(d->b_del_ocorrencia);
    barra->addStretch();
    layoutDe(d->TabSheet5)->addLayout(barra);
    d->DBGrid4 = grade(d->TabSheet5, "DBGrid4", &d->DS_HistoricoOcorrencia,
                    {{"ID_HISTORICO_OCORRENCIA", "Id"}, {"DATA", "Data"}, {"USUARIO", "Usuário"}, {"ID_OCORRENCIA_PAGAR", "Ocorrência"},
                     {"DESCRICAO_OCORRENCIA", "Descrição"}, {"COMPLEMENTO", "Complemento"}, {"OBSERVACAO_MOSTRAR", "Observação"}});
    // This slot is connected straight to the view's signal and is called from Qt's event loop,
    // through which C++ exceptions must not travel. The handler therefore runs inside
    // ui::firewall. The column passed on is the zero-based index of the view.
    connect(d->DBGrid4->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        ui::firewall([&] { DBGrid4CellClick(i.column()); });
    });
    layoutDe(d->TabSheet5)->addWidget(d->DBGrid4);
    payables::apoio::menuDaGrade(this, d->DBGrid4, QStringLiteral("PopupMenu3"),
                                 {{"Adiciona2", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), d->b_add_ocorrencia},
                                  {"Exclui2", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), d->b_del_ocorrencia}});
    AoClicar(d->b_add_ocorrencia, this, [this] { b_add_ocorrenciaClick(); });
    AoClicar(d->b_del_ocorrencia, this, [this] { b_del_ocorrenciaClick(); });

    d->tabAnexos = d->PageControl1->addPage(QStringLiteral("tabAnexos"), QStringLiteral("Anexos"));
    // The file's bytes (ARQUIVO) are not selected, so opening the tab does not load every
    // attachment of the title. They are written apart by GravaArquivoAnexado, and the insert and
    // update statements below do not touch them either.
    d->Q_TituloPagarAnexos.setSql(QStringLiteral(
        "SELECT ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO FROM korva_fin.titulo_pagar_anexos"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY ID_TITULO_PAGAR_ANEXOS"));
    d->UPD_TituloPagarAnexos.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_fin.titulo_pagar_anexos (ID_TITULO_PAGAR_ANEXOS, SEQUENCIAL_TITULO_PAGAR, DESCRICAO, NOME_ARQUIVO)"
        " VALUES (:ID_TITULO_PAGAR_ANEXOS, :SEQUENCIAL_TITULO_PAGAR, :DESCRICAO, :NOME_ARQUIVO)"));
    d->UPD_TituloPagarAnexos.modifySQL().setText(QStringLiteral(
        "UPDATE korva_fin.titulo_pagar_anexos SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO"
        " WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
    d->UPD_TituloPagarAnexos.deleteSQL().setText(
        QStringLiteral("DELETE FROM korva_fin.titulo_pagar_anexos WHERE ID_TITULO_PAGAR_ANEXOS = :OLD_ID_TITULO_PAGAR_ANEXOS"));
    d->Q_TituloPagarAnexos.setUpdateObject(&d->UPD_TituloPagarAnexos);
    d->Q_TituloPagarAnexos.setCachedUpdates(true);
    // The handler uses buttons that are created further down in this method. That works because it
    // runs at the opening of the query, not here; the query must not be opened before the buttons
    // exist.
    d->Q_TituloPagarAnexos.afterOpen = [this](db::Dataset&) {
        const bool linhas = !d->Q_TituloPagarAnexos.isEmpty();
        d->B_ModificaAnexos->setEnabled(linhas);
        d->B_ExcluiAnexos->setEnabled(linhas);
    };
    d->Q_TituloPagarAnexos.afterInsert = [this](db::Dataset&) { Q_TituloPagarAnexosAfterInsert(); };
    d->Q_TituloPagarAnexos.beforePost = [this](db::Dataset&) { Q_TituloPagarAnexosBeforePost(); };
    d->Q_TituloPagarAnexos.afterPost = [this](db::Dataset&) { Q_TituloPagarAnexosAfterPost(); };
    auto* barraAnexos = new QHBoxLayout;
    d->B_AdicionaAnexos = new ui::SpeedButton(d->tabAnexos, QStringLiteral("B_AdicionaAnexos"), QStringLiteral("Adiciona"));
    d->B_ModificaAnexos = new ui::SpeedButton(d->tabAnexos, QStringLiteral("B_ModificaAnexos"), QStringLiteral("Modifica"));
    d->B_ExcluiAnexos = new ui::SpeedButton(d->tabAnexos, QStringLiteral("B_ExcluiAnexos"), QStringLiteral("Exclui"));
    for (QWidget* w : std::initializer_list<QWidget*>{d->B_AdicionaAnexos, d->B_ModificaAnexos, d->B_ExcluiAnexos}) barraAnexos->addWidget(w);
    barraAnexos->addStretch();
    layoutDe(d->tabAnexos)->addLayout(barraAnexos);
    d->DBGridAnexos = grade(d->tabAnexos, "DBGridAnexos", &d->DS_TituloPagarAnexos, {{"DESCRICAO", "Descrição"}});
    // Added after grade() because that helper creates plain columns, while this one is a
    // hyperlink: a click on the file name opens the stored attachment, and a double click on the
    // row opens its editor.
    ui::GridColumn* arquivo = d->DBGridAnexos->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"));
    arquivo->kind = ui::GridColumn::Hyperlink;
    arquivo->onHyperlinkClick = [this](ui::GridColumn&) { cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(); };
    d->DBGridAnexos->onDblClick = [this] { B_ModificaAnexosClick(); };
    payables::apoio::menuDaGrade(this, d->DBGridAnexos, QStringLiteral("PopupMenuAnexos"),
                                 {{"AdicionaAnexo1", QStringLiteral("Adiciona"), QKeySequence(Qt::Key_Insert), d->B_AdicionaAnexos},
                                  {"ModificaAnexo1", QStringLiteral("Modifica"), QKeySequence(Qt::ALT | Qt::Key_Return), d->B_ModificaAnexos},
                                  {"ExcluiAnexo1", QStringLiteral("Exclui"), QKeySequence(Qt::CTRL | Qt::Key_Delete), d->B_ExcluiAnexos}});
    layoutDe(d->tabAnexos)->addWidget(d->DBGridAnexos);
    AoClicar(d->B_AdicionaAnexos, this, [this] { B_AdicionaAnexosClick(); });
    AoClicar(d->B_ModificaAnexos, this, [this] { B_ModificaAnexosClick(); });
    AoClicar(d->B_ExcluiAnexos, this, [this] { B_ExcluiAnexosClick(); });
    // Showing the tab sets the buttons again from the rows at hand, so a state left by another
    // part of the editor does not remain. The active() test comes first because the query may not
    // have been opened yet for this title.
    d->tabAnexos->OnShow = [this] {
        d->B_AdicionaAnexos->setEnabled(true);
        const bool linhas = d->Q_TituloPagarAnexos.active() && !d->Q_TituloPagarAnexos.isEmpty();
        d->B_ModificaAnexos->setEnabled(linhas);
        d->B_ExcluiAnexos->setEnabled(linhas);
    };
}

void TF_Titulo_Pagar_Detalhe::montaNotaEntrada()
{
    d->TabSheet6 = d->PageControl1->addPage(QStringLiteral("TabSheet6"), QStringLiteral("Nota Entrada"));
    // The invoices of the title: the one it names when that invoice has no due-date rows and
    // the title pays no cattle settlement (paid value: the invoice's total), those whose
    // due-date rows point to the title, and those of the cattle settlement it pays.
    const QString colunas = QStringLiteral(
        "N.SEQUENCIAL_NOTA_ENTRADA, N.NOTA_ENTRADA, N.ESPECIE, N.SERIE, N.DATA_ENTRADA, N.DATA_EMISSAO,"
        " N.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.NOME_CATEGORIA DESC_CATEGORIA, N.VALOR_TOTAL");
    // Passed as %2 to the first two selects. The cattle settlement select does not use it and
    // builds its own ORDEM_COMPRA from the cattle order and the settlement date, so the column
    // name is the same in the three parts of the union while its content differs.
    const QString ordens = QStringLiteral(
        "SUBSTR(korva_mat.pkg_ordem_compra_entregue.concatena_ordem_compra(N.SEQUENCIAL_NOTA_ENTRADA), 1, 250) ORDEM_COMPRA");
    // Three selects joined with UNION ALL, which keeps repeated rows: an invoice with two due-date
    // rows paid by this title is listed twice, once per paid value. The first select demands that
    // the invoice has no due-date rows at all, so it cannot repeat an invoice the second one
    // brings. ADIANTAMENTO is the title's own value when it is an advance, the sum paid by
    // advances on the invoice, or the advance of the settlement.
    d->Q_NotaEntrada.setSql(QStringLiteral(
        "SELECT %1, N.VALOR_TOTAL VALOR_PAGO, CASE WHEN T.ORIGEM = 'A' THEN T.VALOR ELSE 0 END ADIANTAMENTO, %2"
        " FROM korva_fin.titulo_pagar T JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        " AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
        " AND NOT EXISTS (SELECT 1 FROM korva_pec.acerto_forma_pagamento AFP WHERE AFP.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        " UNION ALL"
        " SELECT %1, V.VALOR_PAGO, (SELECT NVL(SUM(V2.VALOR_PAGO), 0) FROM korva_mat.vencimentos_nota V2"
        "  JOIN korva_fin.titulo_pagar A ON A.SEQUENCIAL_TITULO_PAGAR = V2.SEQUENCIAL_TITULO_PAGAR AND A.ORIGEM = 'A'"
        "  WHERE V2.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) ADIANTAMENTO, %2"
        " FROM korva_mat.vencimentos_nota V JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = V.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE V.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR"
        " UNION ALL"
        " SELECT %1, N.VALOR_TOTAL VALOR_PAGO, NVL(AC.VALOR_ADIANTAMENTO, 0) ADIANTAMENTO,"
        " AC.ID_ORDEM_COMPRA_GADO || ' - ' || TO_CHAR(AC.DATA_ACERTO, 'DD/MM/YYYY') ORDEM_COMPRA"
        " FROM korva_pec.acerto_forma_pagamento AFP JOIN korva_pec.acerto AC ON AC.ID_ACERTO = AFP.ID_ACERTO"
        " JOIN korva_pec.acerto_nota_fiscal ANF ON ANF.ID_ACERTO = AC.ID_ACERTO"
        " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = ANF.SEQUENCIAL_NOTA_ENTRADA"
        " LEFT JOIN korva_mat.categoria_nota_entrada C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
        " WHERE AFP.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR").arg(colunas, ordens));
    // Formats and the attachment button depend on the opened rows, so they are handled after each
    // opening and not once here.
    d->Q_NotaEntrada.afterOpen = [this](db::Dataset&) { Q_NotaEntradaAfterOpen(); };
    // An advance's compensation, one row per advance value: what was compensated (invoice
    // due-date rows paid with it, the one invoice it is tied to, an advance-compensation
    // occurrence for what the invoices left, settlements of other titles) and what came back
    // through the receivable titles raised to reimburse it. Every part but the settlements
    // counts only for an advance that is not refused, has cost lines on an existing
    // commitment and is not a trip advance; such an advance without invoice and without
    // reimbursement still shows its value and balance.
    const QString adiantamentoValido = QStringLiteral(
        "T.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'"
        " AND EXISTS (SELECT 1 FROM korva_fin.custo_titulo_pagar CT JOIN korva_ger.empenho E ON E.CODIGO_EMPENHO = CT.CODIGO_EMPENHO"
        "  WHERE CT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        " AND NOT EXISTS (SELECT 1 FROM korva_ven.adiantamento_viagem AV WHERE AV.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)");
    // The sum of no rows is null in SQL, and null would wipe out the subtraction T.VALOR - %2
    // further down. NVL turns it into 0, so an advance without due-date rows counts with its full
    // value there.
    const QString pagoPorVencimentos = QStringLiteral(
        "NVL((SELECT SUM(V.VALOR_PAGO) FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)");
    // the advance's reimbursement titles: korva_fin.adiantamento_fornecedor -> adiantamento_resarcimento -> titulo_receber
    const QString ressarcimentos = QStringLiteral(
        "korva_fin.adiantamento_fornecedor AF"
        " JOIN korva_fin.adiantamento_resarcimento AR ON AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
        " JOIN korva_fin.titulo_receber R ON R.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER"
        " WHERE AF.ID_ADIANTAMENTO_FORNECEDOR = T.ID_ADIANTAMENTO_FORNECEDOR");
    // Each select yields rows of value, compensated and refunded, and the outer query adds them
    // up. Example: an advance of 1000 with due-date rows of 300 and 200 and a receivable of 100
    // with 40 open gives 500 compensated, 60 refunded and a balance of 440. UNION ALL is
    // essential: with UNION two due-date rows of 300 would merge into one. The grouping gives one
    // row, since the selects repeat the same title's value.
    d->Q_Total.setSql(QStringLiteral(
        "SELECT X.VALOR_ADIANTAMENTO, SUM(X.COMPENSADO) T_COMPENSADO, SUM(X.RESARCIDO) T_RESARCIDO,"
        " X.VALOR_ADIANTAMENTO - (SUM(X.COMPENSADO) + SUM(X.RESARCIDO)) SALDO FROM ("
        // reimbursed through receivable titles: what of each was received
        " SELECT T.VALOR VALOR_ADIANTAMENTO, 0 COMPENSADO,"
        "  (SELECT NVL(SUM(R.VALOR - NVL(korva_fin.pkg_titulo_receber.valor_aberto(R.SEQUENCIAL_TITULO_RECEBER, SYSDATE), 0)), 0)"
        "   FROM %3) RESARCIDO"
        " FROM korva_fin.titulo_pagar T WHERE %1 AND EXISTS (SELECT 1 FROM %3)"
        // invoice due-date rows paid with the advance
        " UNION ALL SELECT T.VALOR, V.VALOR_PAGO, 0 FROM korva_fin.titulo_pagar T"
        " JOIN korva_mat.vencimentos_nota V ON V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR WHERE %1"
        // an advance-compensation occurrence: what the due-date rows did not take
        " UNION ALL SELECT T.VALOR, T.VALOR - %2, 0 FROM korva_fin.titulo_pagar T"
        " JOIN korva_fin.parametros PR ON PR.CODIGO_EMPRESA = T.CODIGO_EMPRESA WHERE %1"
        " AND EXISTS (SELECT 1 FROM korva_fin.historico_ocorrencia H WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        "  AND H.ID_OCORRENCIA_PAGAR = PR.OCORRENCIA_ADIANTAMENTO)"
        // the one invoice the advance is tied to, when that invoice has no due-date rows
        " UNION ALL SELECT T.VALOR, LEAST(N.VALOR_TOTAL, T.VALOR), 0 FROM korva_fin.titulo_pagar T"
        " JOIN korva_mat.nota_entrada N ON N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA WHERE %1"
        " AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V3 WHERE V3.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"
        // settlements of other titles paid with the advance
        " UNION ALL SELECT T.VALOR, PA.VALOR_PAGO, 0 FROM korva_fin.titulo_pagar T"
        " JOIN korva_fin.pagamento_tit_com_adiantamento PA ON PA.SEQUENCIAL_TITULO_ADIANTAMENTO = T.SEQUENCIAL_TITULO_PAGAR"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE"
        // nothing used yet: the value with its whole balance
        " UNION ALL SELECT T.VALOR, 0, 0 FROM korva_fin.titulo_pagar T WHERE %1 AND T.SEQUENCIAL_NOTA_ENTRADA IS NULL"
        " AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V4 WHERE V4.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
        " AND NOT EXISTS (SELECT 1 FROM %3)"
        ") X GROUP BY X.VALOR_ADIANTAMENTO").arg(adiantamentoValido, pagoPorVencimentos, ressarcimentos));
    // Formats go to the fields and not to the bound texts, so the four labels of p_Total follow
    // them without settings of their own.
    d->Q_Total.afterOpen = [this](db::Dataset&) {
        formata(d->Q_Total, {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"}, QStringLiteral("##,###,##0.00"));
    };
    // The settlements that used this title as the advance: the title is matched against
    // SEQUENCIAL_TITULO_ADIANTAMENTO and the rows name the titles that were paid.
    // Q_TitulosAdiantamento reads the same table from the opposite end. The left join keeps a paid
    // title whose supplier is not found.
    d->Q_TipoBaixa.setSql(QStringLiteral(
        "SELECT PA.SEQUENCIAL_TITULO_PAGAR, T.NUMERO_TITULO, F.RAZAO_SOCIAL, PA.DATA_BAIXA, PA.VALOR_PAGO"
        " FROM korva_fin.pagamento_tit_com_adiantamento PA JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = PA.SEQUENCIAL_TITULO_PAGAR"
        " LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR"
        " WHERE PA.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE ORDER BY PA.DATA_BAIXA"));
    d->Q_TipoBaixa.afterOpen = [this](db::Dataset&) { formata(d->Q_TipoBaixa, {"VALOR_PAGO"}, QStringLiteral(",0.00")); };

    // This panel and gbTipoBaixa below make sense just for an advance. They are created for the
    // editor as a whole, and AbreAbasDoTitulo shows or hides them for the title being opened.
    d->p_Total = new ui::Panel(d->TabSheet6, QStringLiteral("p_Total"));
    auto* tot = new QHBoxLayout(d->p_Total);
    // The field name serves twice, as the data field and as the ending of the control's name, for
    // example DBText_SALDO. Renaming a column of Q_Total therefore also changes the name under
    // which the control is found.
    for (const auto& [campo, rotulo] : {std::pair{"VALOR_ADIANTAMENTO", "Valor Título"}, std::pair{"T_COMPENSADO", "Compensado"},
                                        std::pair{"T_RESARCIDO", "Ressarcido"}, std::pair{"SALDO", "Saldo"}}) {
        tot->addWidget(new ui::Label(d->p_Total, QString(), QString::fromUtf8(rotulo)));
        auto* t = new ui::DBText(d->p_Total, QStringLiteral("DBText_") + QString::fromLatin1(campo));
        t->setDataSource(&d->DS_Total);
        t->setDataField(QString::fromLatin1(campo));
        tot->addWidget(t);
    }
    layoutDe(d->TabSheet6)->addWidget(d->p_Total);
    d->gbNotaEntrada = new ui::GroupBox(d->TabSheet6, QStringLiteral("gbNotaEntrada"), QStringLiteral("Notas de Entrada"));
    auto* gn = new QVBoxLayout(d->gbNotaEntrada);
    auto* barra = new QHBoxLayout;
    d->SpeedButton6 = new ui::SpeedButton(d->gbNotaEntrada, QStringLiteral("SpeedButton6"), QStringLiteral("&Vencimentos"));
    d->B_AnexosNotaEntrada = new ui::SpeedButton(d->gbNotaEntrada, QStringLiteral("B_AnexosNotaEntrada"), QStringLiteral("Anexos"));
    barra->addWidget(d->SpeedButton6);
    barra->addWidget(d->B_AnexosNotaEntrada);
    barra->addStretch();
    gn->addLayout(barra);
    d->DBGridNotaEntrada = grade(d->gbNotaEntrada, "DBGridNotaEntrada", &d->DS_NotaEntrada,
                              {{"SEQUENCIAL_NOTA_ENTRADA", "Chave"}, {"NOTA_ENTRADA", "Nota Entrada"}, {"ESPECIE", "Espécie"},
                               {"SERIE", "Série"}, {"DATA_ENTRADA", "Entrada"}, {"DATA_EMISSAO", "Emissão"},
                               {"DESC_CATEGORIA", "Categoria"}, {"VALOR_TOTAL", "Valor Total"}, {"VALOR_PAGO", "Valor Pago"},
                               {"ADIANTAMENTO", "Adiantamento"}, {"ORDEM_COMPRA", "Ordem Compra"}});
    d->DBGridNotaEntrada->onDblClick = [this] { B_ModificaAnexosClick(); };
    gn->addWidget(d->DBGridNotaEntrada);
    layoutDe(d->TabSheet6)->addWidget(d->gbNotaEntrada);
    d->gbTipoBaixa = new ui::GroupBox(d->TabSheet6, QStringLiteral("gbTipoBaixa"), QStringLiteral("Tipo Baixa"));
    auto* gt = new QVBoxLayout(d->gbTipoBaixa);
    d->DBGridTipoBaixa = grade(d->gbTipoBaixa, "DBGridTipoBaixa", &d->DS_TipoBaixa,
                            {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Número"}, {"RAZAO_SOCIAL", "Fornecedor"},
                             {"DATA_BAIXA", "Data Baixa"}, {"VALOR_PAGO", "Valor Pago"}});
    d->DBGridTipoBaixa->onDblClick = [this] { B_ModificaAnexosClick(); };
    gt->addWidget(d->DBGridTipoBaixa);
    layoutDe(d->TabSheet6)->addWidget(d->gbTipoBaixa);
    AoClicar(d->SpeedButton6, this, [this] { SpeedButton6Click(); });
    AoClicar(d->B_AnexosNotaEntrada, this, [this] { B_AnexosNotaEntradaClick(); });
}

void TF_Titulo_Pagar_Detalhe::montaHistoricos()
{
    d->TabSheet7 = d->PageControl1->addPage(QStringLiteral("TabSheet7"), QStringLiteral("Histórico Cancelamento PagFor"));
    // The return letter is translated by the DECODE; a letter outside the four listed comes out as
    // null and leaves the cell blank. The newest cancellation is listed first.
    d->Q_HistoricoCancelamentoPagFor.setSql(QStringLiteral(
        "SELECT H.SEQUENCIAL_TITULO_PAGAR, H.NUMERO_PAGAMENTO, H.DATA_PAGAMENTO, H.MODALIDADE_PAGAMENTO,"
        " DECODE(H.RETORNO, 'E', 'Enviado', 'O', 'OK', 'R', 'Rejeitado', 'F', 'Finalizado') RETORNO, H.DATA_BAIXA, H.USUARIO, H.DATA"
        " FROM korva_fin.historico_cancelamento_pagfor H WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY H.DATA DESC"));
    layoutDe(d->TabSheet7)->addWidget(grade(d->TabSheet7, "DBGridCancelamentoPagFor", &d->DS_HistoricoCancelamentoPagFor,
                                         {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_PAGAMENTO", "Número Pagamento"},
                                          {"DATA_PAGAMENTO", "Data Pagamento"}, {"MODALIDADE_PAGAMENTO", "Modalidade"},
                                          {"RETORNO", "Retorno"}, {"DATA_BAIXA", "Data Baixa"}, {"USUARIO", "Usuário"}, {"DATA", "Data"}}));

    // The conversion the title took part in (origin or destination): its origin titles with
    // the item's value and its destination titles with their own value.
    d->tbs_Conversao = d->PageControl1->addPage(QStringLiteral("tbs_Conversao"), QStringLiteral("Conversão"));
    // The key of the conversion the title belongs to, on either side. MIN reduces several items of
    // a conversion to one value, and NVL gives 0 for a title without conversion, so the comparison
    // has a value to work with. The named parameter appears twice but is set once by reabre().
    const QString conversao = QStringLiteral(
        "NVL((SELECT MIN(I.SEQUENCIAL_CONVERSAO) FROM korva_fin.item_conversao_pagar I WHERE I.SEQUENCIAL_TITULO_ORIGEM = :CHAVE"
        " OR I.SEQUENCIAL_TITULO_DESTINO = :CHAVE), 0)");
    const QString colunas = QStringLiteral(
        "T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO");
    // One row per origin item of the conversion, with the value the item took from the title,
    // which may differ from the title's own value. The destination list below shows T.VALOR
    // instead, because a destination title has its whole value from the conversion side.
    d->Q_ConversaoOrigem.setSql(QStringLiteral(
        "SELECT %1, I.VALOR FROM korva_fin.item_conversao_pagar I JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = I.SEQUENCIAL_TITULO_ORIGEM"
        " LEFT JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE I.SEQUENCIAL_CONVERSAO = %2 ORDER BY T.SEQUENCIAL_TITULO_PAGAR").arg(colunas, conversao));
    // The conversion's number, date and value are repeated on each destination row.
    // AbreAbasDoTitulo takes the caption of the tab from the current row, which serves because the
    // rows come from one and the same conversion.
    d->Q_ConversaoDestino.setSql(QStringLiteral(
        "SELECT %1, T.VALOR, C.SEQUENCIAL_CONVERSAO, C.DATA DATA_CONVERSAO, C.VALOR VALOR_CONVERSAO FROM korva_fin.titulo_pagar T"
        " JOIN korva_fin.conversao_pagar C ON C.SEQUENCIAL_CONVERSAO = %2"
        " LEFT JOIN korva_fin.especie_titulo E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE T.SEQUENCIAL_TITULO_PAGAR IN (SELECT I.SEQUENCIAL_TITULO_DESTINO FROM korva_fin.item_conversao_pagar I"
        " WHERE I.SEQUENCIAL_CONVERSAO = C.SEQUENCIAL_CONVERSAO) ORDER BY T.SEQUENCIAL_TITULO_PAGAR").arg(colunas, conversao));
    // The handler captures the pointer by value. It points to a member of the private struct and
    // not to the loop variable, so it is still good when the query opens long after this loop has
    // ended.
    for (db::Query* q : {&d->Q_ConversaoOrigem, &d->Q_ConversaoDestino})
        q->afterOpen = [q](db::Dataset&) { formata(*q, {"VALOR"}, QStringLiteral(",0.00;-,0.00")); };
    d->lblConversao = new ui::Label(d->tbs_Conversao, QStringLiteral("lblConversao"));
    layoutDe(d->tbs_Conversao)->addWidget(d->lblConversao);
    // Both grids share this list so that origin and destination line up column by column. The
    // list's backing array lives as long as this variable, and grade() consumes it before the
    // method returns.
    const std::initializer_list<std::pair<const char*, const char*>> colunasConversao = {
        {"CODIGO_EMPRESA_LOCAL", "Local"}, {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Esp"},
        {"NUMERO_TITULO", "Número Título"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}};
    d->dbg_Origem = grade(d->tbs_Conversao, "dbg_Origem", &d->DS_ConversaoOrigem, colunasConversao);
    d->dbg_Destino = grade(d->tbs_Conversao, "dbg_Destino", &d->DS_ConversaoDestino, colunasConversao);
    // The current title's row in bold navy.
    for (ui::Grid* g : {d->dbg_Origem, d->dbg_Destino})
        g->onCustomDrawCell = [this](const ui::GridRow& row, const ui::GridColumn&, ui::CellStyle& s) {
            // The selected row keeps the grid's own colours. For the others, colour and weight are
            // both set on each draw, also for rows that are not the current title. The key is read
            // as a double because chave() returns one; whole keys compare exactly in that type.
            if (s.selected) return;
            const bool atual = row.value(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).toDouble() == chave();
            s.text = atual ? QColor(0, 0, 0x80) : QColor(Qt::black);
            s.font.setBold(atual);
        };
    layoutDe(d->tbs_Conversao)->addWidget(new ui::Label(d->tbs_Conversao, QString(), QStringLiteral("Origem")));
    layoutDe(d->tbs_Conversao)->addWidget(d->dbg_Origem);
    layoutDe(d->tbs_Conversao)->addWidget(new ui::Label(d->tbs_Conversao, QString(), QStringLiteral("Destino")));
    layoutDe(d->tbs_Conversao)->addWidget(d->dbg_Destino);

    d->tabTitulosAdiantamento = d->PageControl1->addPage(QStringLiteral("tabTitulosAdiantamento"), QStringLiteral("Títulos de Adiantamento"));
    // The advances that paid this title. VALOR_TITULO is the advance's full value, VALOR_PAGO the
    // part used here: an advance of 1000 that settled 250 of this title shows both numbers, and
    // the footer adds up the second.
    d->Q_TitulosAdiantamento.setSql(QStringLiteral(
        "SELECT A.SEQUENCIAL_TITULO_PAGAR, A.NUMERO_TITULO, A.VALOR VALOR_TITULO, PA.DATA_BAIXA, F.RAZAO_SOCIAL, PA.VALOR_PAGO"
        " FROM korva_fin.pagamento_tit_com_adiantamento PA"
        " JOIN korva_fin.titulo_pagar A ON A.SEQUENCIAL_TITULO_PAGAR = PA.SEQUENCIAL_TITULO_ADIANTAMENTO"
        " LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR"
        " WHERE PA.SEQUENCIAL_TITULO_PAGAR = :CHAVE ORDER BY PA.DATA_BAIXA"));
    d->Q_TitulosAdiantamento.afterOpen = [this](db::Dataset&) {
        formata(d->Q_TitulosAdiantamento, {"VALOR_TITULO", "VALOR_PAGO"}, QStringLiteral(",0.00;-,0.00"));
    };
    ui::Grid* adiantamentos = grade(d->tabTitulosAdiantamento, "DBGridTitulosAdiantamento", &d->DS_TitulosAdiantamento,
                                    {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Número Título"}, {"VALOR_TITULO", "Valor Título"},
                                     {"DATA_BAIXA", "Data Baixa"}, {"RAZAO_SOCIAL", "Fornecedor"}, {"VALOR_PAGO", "Valor Pago"}});
    adiantamentos->column(QStringLiteral("VALOR_PAGO"))->footer = {ui::GridSummary::Sum, QStringLiteral(",0.00;-,0.00")};
    // "Total Pago" beside the sum of the paid values.
    ui::GridColumn* rotuloTotal = adiantamentos->column(QStringLiteral("RAZAO_SOCIAL"));
    // A column shows footer text when it has a summary, so this one gets a count whose result is
    // thrown away: the handler on the next line replaces it with the caption "Total Pago".
    rotuloTotal->footer = {ui::GridSummary::Count, QString()};
    rotuloTotal->onGetFooterText = [](ui::GridColumn&, const QVariant&, QString& texto) { texto = QStringLiteral("Total Pago"); };
    adiantamentos->setFooterVisible(true);
    layoutDe(d->tabTitulosAdiantamento)->addWidget(adiantamentos);

    d->tbHistoricoCancelamentoBaixa = d->PageControl1->addPage(QStringLiteral("tbHistoricoCancelamentoBaixa"), QStringLiteral("Hist. Cancelamento Baixa"));
    // The table holds cancelled settlements of more than one kind of document, so the key alone is
    // not enough: TIPO 'P' must accompany ID_DOCUMENTO. DATA is the date of the settlement,
    // DATA_CRIACAO the moment it was cancelled, which gives the order.
    d->Q_HistoricoCancelamento.setSql(QStringLiteral(
        "SELECT H.DATA_CRIACAO, H.USUARIO, H.DATA, H.VALOR FROM korva_fin.historico_cancelamento_liquida H"
        " WHERE H.TIPO = 'P' AND H.ID_DOCUMENTO = :SEQUENCIAL_TITULO ORDER BY H.DATA_CRIACAO DESC"));
    d->Q_HistoricoCancelamento.afterOpen = [this](db::Dataset&) { formata(d->Q_HistoricoCancelamento, {"VALOR"}, QStringLiteral("##,###,##0.00")); };
    layoutDe(d->tbHistoricoCancelamentoBaixa)->addWidget(grade(d->tbHistoricoCancelamentoBaixa, "DBGridCancelamentoBaixa", &d->DS_HistoricoCancelamento,
                                                            {{"DATA_CRIACAO", "Cancelamento"}, {"USUARIO", "Usuário"}, {"DATA", "Baixa"},
                                                             {"VALOR", "Valor"}}));
}

// ------------------------------------------------------------------ opening the tabs

void TF_Titulo_Pagar_Detalhe::AbreAbasDoTitulo()
{
    // Loads the secondary tabs for the current title. The order matters: the payments come first
    // because the print button and the history summary depend on them, and the payment
    // instructions must already be open, since the last lines decide from them whether the
    // favoured party can be changed. It has to run again when the title changes, as none of these
    // queries follows the record by itself.
    const double k = chave();
    reabreBaixa();
    d->b_imprimir->setEnabled(!d->Q_Baixa.isEmpty());
    payables::HistoricoPagamento historico(d->Q_Baixa, d->Q_Resumo);
    // The currencies are determined once and then drive both the summary and the visible rows, so
    // the amounts in Q_Resumo and the captions beside them speak of the same currencies.
    const payables::MoedasHistorico moedas = historico.moedas(k);
    historico.abreResumo(k, moedas);
    d->Q_Cotacao.close();
    d->Q_Cotacao.open();
    // The currency rows: the national one always; the foreign ones by what the installation
    // counts and what the title was paid in.
    const payables::LinhasMoedaHistorico linhas = payables::HistoricoPagamento::linhasMoeda(moedas);
    // Shows or hides a caption together with its value. The text is replaced just for a visible
    // row, so a hidden caption keeps its last text; whoever reads it, as the printout does, must
    // also look at the visibility.
    const auto linha = [](ui::Label* rotulo, QWidget* valor, const payables::LinhasMoedaHistorico::Linha& l) {
        rotulo->setVisible(l.visivel);
        valor->setVisible(l.visivel);
        if (l.visivel) rotulo->setText(l.rotulo);
    };
    // The symbol is written anew before the suffix is appended below. Without this reset the
    // suffix would be added again to the previous text at each opening of a title.
    d->lbMoedaEstrangeira->setText(MainTable()->fieldByName(QStringLiteral("CIFRA")).asString());
    // The panels are arranged between the reset of the caption and the suffix, so a symbol set by
    // that routine also receives the suffix. When the currencies could not be read, the panels
    // stay as they are.
    if (moedas.lida) ajustaPaineisDaMoedaDoTitulo();
    // An empty text means there is nothing to replace, and the caption already on screen stays.
    if (!linhas.moedaNacional.isEmpty()) d->lbMoedaNacional->setText(linhas.moedaNacional);
    d->lbMoedaEstrangeira->setText(d->lbMoedaEstrangeira->text() + linhas.sufixoMoedaEstrangeira);
    linha(d->LbEstrangeira1, d->DBTextEstrangeira1, linhas.estrangeira1);
    linha(d->LbEstrangeira2, d->DBTextEstrangeira2, linhas.estrangeira2);
    d->DBText11->setText(historico.emAberto(MainTable()->fieldByName(QStringLiteral("VALOR_ATUALIZADO"))));

    reabre(d->Q_HistoricoCancelamentoPagFor, "SEQUENCIAL_TITULO_PAGAR", k);
    // Empty tabs are hidden. The setting is made in both directions on each call, so a tab hidden
    // for one title comes back for the next one that has rows.
    d->TabSheet7->setTabVisible(!d->Q_HistoricoCancelamentoPagFor.isEmpty());
    reabre(d->Q_NotaEntrada, "SEQUENCIAL_TITULO_PAGAR", k);
    reabre(d->Q_TipoBaixa, "CHAVE", k);
    // Origin "A" marks an advance, the same letter the statements of Q_Total and Q_NotaEntrada
    // test. It changes the tab's caption and brings in the compensation totals and the list of
    // settled titles.
    const bool adiantamento = MainTable()->fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A");
    // For other origins the totals are not run again and Q_Total may still hold the row of an
    // earlier advance. That does no harm on screen because the panel showing it is hidden on the
    // next line.
    if (adiantamento) reabre(d->Q_Total, "CHAVE", k);
    d->p_Total->setVisible(adiantamento);
    d->gbTipoBaixa->setVisible(adiantamento);
    d->TabSheet6->setCaption(adiantamento ? QStringLiteral("Compensação") : QStringLiteral("Nota Entrada"));
    reabre(d->Q_ConversaoOrigem, "CHAVE", k);
    reabre(d->Q_ConversaoDestino, "CHAVE", k);
    // The destination list decides for the whole tab. The caption is blanked when it has no row,
    // so it cannot keep the number of another title's conversion.
    d->tbs_Conversao->setTabVisible(!d->Q_ConversaoDestino.isEmpty());
    d->lblConversao->setText(d->Q_ConversaoDestino.isEmpty()
                              ? QString()
                              : QStringLiteral("Conversão: %1   Data: %2   Valor: %3")
                                    .arg(d->Q_ConversaoDestino.fieldByName(QStringLiteral("SEQUENCIAL_CONVERSAO")).asString(),
                                         d->Q_ConversaoDestino.fieldByName(QStringLiteral("DATA_CONVERSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                                         platform::text::FormatFloat(QStringLiteral(",0.00"), d->Q_ConversaoDestino.fieldByName(QStringLiteral("VALOR_CONVERSAO")).asFloat())));
    reabre(d->Q_TitulosAdiantamento, "CHAVE", k);
    d->tabTitulosAdiantamento->setTabVisible(!d->Q_TitulosAdiantamento.isEmpty());
    reabre(d->Q_HistoricoCancelamento, "SEQUENCIAL_TITULO", k);
    // The favoured party is chosen only while the title has no payment instruction.
    const bool semModalidade = d->Modalidades.Q_Titulo_Modalidade.active() && d->Modalidades.Q_Titulo_Modalidade.isEmpty();
    d->edtFavorecido->setEnabled(semModalidade);
    d->btnFavorecido->setEnabled(semModalidade);
}

void TF_Titulo_Pagar_Detalhe::Q_NotaEntradaAfterOpen()
{
    formata(d->Q_NotaEntrada, {"VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO"}, QStringLiteral(",0.00"));
    // Without an invoice row there is no key for the attachment window to look up.
    d->B_AnexosNotaEntrada->setEnabled(!d->Q_NotaEntrada.isEmpty());
}

// ------------------------------------------------------------------ occurrences

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaAfterInsert()
{
    // Fills what the user does not type: key, title, user and dates. The key comes from the
    // sequence at this point, so the row can be identified before it reaches the database, and the
    // title's key must already exist, which is why b_add_ocorrenciaClick saves a new title first.
    db::Query& h = d->Q_HistoricoOcorrencia;
    h.fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).setAsFloat(ProximoSequencial(QStringLiteral("korva_fin.sq_historico_ocorrencia")));
    h.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
    h.fieldByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual());
    // One reading of the server clock feeds both dates, so they cannot fall on different days
    // around midnight. At 14:35, DATA gets the day at 00:00 and DATA_CRIACAO keeps 14:35. The full
    // time is needed: BeforeDelete compares it to find the newest occurrence.
    const QDateTime agora = DataHoraServidor();
    h.fieldByName(QStringLiteral("DATA")).setValue(agora.date().startOfDay());
    h.fieldByName(QStringLiteral("DATA_CRIACAO")).setValue(agora);
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforePost()
{
    db::Query& h = d->Q_HistoricoOcorrencia;
    // Puts the user back on the occurrence field, when the editor exists, and leaves by db::abort.
    // The abort raises, so the checks after a refusal do not run and the row is not posted.
    auto recusa = [this] {
        if (d->F_Titulo_Pagar_Detalhe_Ocorrencia) d->F_Titulo_Pagar_Detalhe_Ocorrencia->focaOcorrencia();
        db::abort();
    };
    db::Query k;
    // The user is not a parameter here: the package function receives just the type and finds the
    // permission itself. Column 0 is the description used in the message, column 1 the permission,
    // so their order in the select must stay.
    k.setSql(QStringLiteral("SELECT descricao, korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar) permissao"
                            " FROM korva_fin.ocorrencia_pagar WHERE id_ocorrencia_pagar = :ID"));
    k.paramByName(QStringLiteral("ID")).setValue(h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    k.open();
    // A permission of 0 refuses the post. A type that is not found gives no row and is not refused
    // by this check.
    if (!k.isEmpty() && k.field(1).asFloat() == 0) {
        ui::dialogs().error(QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na oocorrencia a pagar: \"%2\".  Por favor, verifique!")
                                .arg(UsuarioAtual(), k.field(0).asString()));
        recusa();
    }
    // The text is trimmed first, so a complement made of blanks counts as missing.
    if (h.fieldByName(QStringLiteral("COMPLEMENTO")).asString().trimmed().isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Por Favor informe o Complemento!"));
        recusa();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_HistoricoOcorrenciaBeforeDelete()
{
    db::Query& h = d->Q_HistoricoOcorrencia;
    // The three conditions together recognise an occurrence generated by the fixed due-day rule:
    // tied to an invoice, origin "A" and an observation starting with "(CVF)". One that a user
    // typed with the same text but without an invoice is not held by this check.
    if (!h.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).isNull() && h.fieldByName(QStringLiteral("ORIGEM")).asString() == QLatin1String("A")
        && h.fieldByName(QStringLiteral("OBSERVACAO")).asString().startsWith(QLatin1String("(CVF)"))) {
        ui::dialogs().error(QStringLiteral("Operação não Permitida. A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo."
                                           " Por favor verifique."));
        db::abort();
    }
    const QVariant tipo = h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value();
    // Types that do not update the title can be deleted in whatever order, so the method ends here
    // for them. A type that is not found yields an empty value, which reads as 0 and takes the
    // same way out.
    if (conexao().scalar(QStringLiteral("SELECT atualiza_titulo FROM korva_fin.ocorrencia_pagar WHERE id_ocorrencia_pagar = :1"), {tipo}).toInt() != 1)
        return;
    // Occurrences that change the title are undone newest first.
    const QVariant ultima = conexao().scalar(
        QStringLiteral("SELECT MAX(H.DATA_CRIACAO) FROM korva_fin.historico_ocorrencia H JOIN korva_fin.ocorrencia_pagar O"
                       " ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR WHERE H.SEQUENCIAL_TITULO_PAGAR = :1 AND O.ATUALIZA_TITULO = 1"),
        {chave()});
    // With title-changing occurrences created at 10:00 and 11:00, deleting the first is refused,
    // since the second may build on what the first changed. Once the 11:00 one is gone, the 10:00
    // one has the highest date and can go. Occurrences of types that do not update the title are
    // not counted in the maximum.
    if (ultima.toDateTime() != h.fieldByName(QStringLiteral("DATA_CRIACAO")).asDateTime()) {
        ui::dialogs().error(QStringLiteral("Exclusão Não Permitida! As instruções que estão configuradas para atualizar dados do titulo devem ser"
                                           " excluídas de acordo com a ordem de criação das mesmas, a última criada deverá ser a primeira a ser excluída."));
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::b_add_ocorrenciaClick()
{
    db::Query& t = *MainTable();
    // The title is stored before the occurrence is made for two reasons: a new title must exist
    // for the occurrence to refer to it, and recarregaTitulo further down takes the stored row,
    // which would lose edits not yet saved. A settled title, one with DATA_BAIXA, is not saved
    // here when it is merely being edited.
    if (t.state() == DatasetState::Insert || (t.state() == DatasetState::Edit && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull())) {
        Grava();
        if (!t.isEditing()) t.edit();
    }
    // Reopened after the save, with the key the title has now, so the new row is inserted into the
    // list of the right title and not into that of one shown before.
    reabre(d->Q_HistoricoOcorrencia, "SEQUENCIAL_TITULO_PAGAR", chave());
    d->F_Titulo_Pagar_Detalhe_Ocorrencia->NovoRegistro(d->Q_HistoricoOcorrencia);
    // An occurrence can change the title in the database. The stored row is therefore read back,
    // the record returns to edit so the user can go on, and the list is opened again to show the
    // descriptions that come from its joins.
    recarregaTitulo();
    if (!t.isEditing()) t.edit();
    reabre(d->Q_HistoricoOcorrencia, "SEQUENCIAL_TITULO_PAGAR", chave());
}

void TF_Titulo_Pagar_Detalhe::b_del_ocorrenciaClick()
{
    db::Query& h = d->Q_HistoricoOcorrencia;
    // The button can be pressed with no row to delete, and the permission query below needs the
    // type of the current one.
    if (!h.active() || h.isEmpty()) return;
    db::Query u;
    // One row answers two questions about the user: the general right to delete occurrences, from
    // the employee record, and the right over this type. A user without an employee record gets no
    // row and is refused by the first test. Both refusals abort before the title is saved.
    u.setSql(QStringLiteral("SELECT PERMITE_EXCLUIR_OCORRENCIA, korva_fin.pkg_ocorrencia_pagar.permissao_usuario(:TIPO) PERMISSAO"
                            " FROM korva_rh.funcionario WHERE USERNAME = :USUARIO"));
    u.paramByName(QStringLiteral("TIPO")).setValue(h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    u.paramByName(QStringLiteral("USUARIO")).setAsString(UsuarioAtual().trimmed());
    u.open();
    if (u.isEmpty() || u.field(0).asFloat() == 0) {
        ui::dialogs().information(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"));
        db::abort();
    }
    if (u.field(1).asFloat() == 0) {
        ui::dialogs().error(QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na Ocorrência à pagar.  Por favor, verifique!")
                                .arg(UsuarioAtual()));
        db::abort();
    }
    db::Query& t = *MainTable();
    if (t.state() == DatasetState::Edit && t.fieldByName(QStringLiteral("DATA_BAIXA")).isNull()) {
        // The key of the chosen row is noted before the save and located again after it, so the
        // deletion hits the occurrence the user picked, wherever the save leaves the cursor.
        const QVariant linha = h.fieldByName(QStringLiteral("ID_HISTORICO_OCORRENCIA")).value();
        Grava();
        if (!t.isEditing()) t.edit();
        h.locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), linha);
    }
    // The subquery's null, for an occurrence without logistics counterpart, reads as 0 and passes.
    // A key above 0 means the logistics window owns the occurrence, and deleting just this side
    // would leave the other without its pair.
    const double logistica = h.fieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA")).asFloat();
    if (logistica > 0) {
        ui::dialogs().information(QStringLiteral("Operação não permitida! A Ocorrência pertence a Ocorrência de Logística (%1). Por favor, efetue a"
                                                 " exclusão pela tela de Ocorrência de Logística.").arg(h.fieldByName(QStringLiteral("ID_OCORRENCIA_LOGISTICA")).asString()));
        db::abort();
    }
    // The editor's deletion triggers the dataset's beforeDelete, where the rules on automatic
    // occurrences and on the order of deletion are applied. Afterwards the title is read back,
    // because removing an occurrence can change it just as adding one can.
    d->F_Titulo_Pagar_Detalhe_Ocorrencia->ExcluiRegistro(h);
    recarregaTitulo();
    if (!t.isEditing()) t.edit();
    reabre(d->Q_HistoricoOcorrencia, "SEQUENCIAL_TITULO_PAGAR", chave());
}

void TF_Titulo_Pagar_Detalhe::DBGrid4CellClick(int coluna)
{
    db::Query& h = d->Q_HistoricoOcorrencia;
    if (coluna != 4 || !h.active() || h.isEmpty()) return;
    const QString observacao = h.fieldByName(QStringLiteral("OBSERVACAO_MOSTRAR")).asString();
    if (!observacao.isEmpty())
        mostraUmaVez<TF_Titulo_Pagar_Ocorrencia>(this, [&](TF_Titulo_Pagar_Ocorrencia& j) { j.mostraObservacao(observacao); });
    if (h.state() == DatasetState::Browse) h.edit();
}

// ------------------------------------------------------------------ attachments

void TF_Titulo_Pagar_Detalhe::AbreAnexos()
{
    // Called before and after the attachment editor is used: before, to have the dataset open on
    // the current title; after, to show what is really stored.
    reabre(d->Q_TituloPagarAnexos, "SEQUENCIAL_TITULO_PAGAR", chave());
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterInsert()
{
    // The key is drawn here and not by the database because two writes need it: the insert of the
    // row and the later update that stores the file's bytes under the same key.
    d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_TITULO_PAGAR_ANEXOS")));
    d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(chave());
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosBeforePost()
{
    // The file is demanded before the description, so with both missing the user sees one message
    // and not two: the abort ends the checks.
    if (d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
        db::abort();
    }
    if (d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
        db::abort();
    }
}

void TF_Titulo_Pagar_Detalhe::Q_TituloPagarAnexosAfterPost()
{
    // The row reaches the database with the attachment editor's save; its bytes follow in
    // the same transaction (GravaArquivoAnexado, the editor's commit hook).
    m_anexoGravado = d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).value();
}

void TF_Titulo_Pagar_Detalhe::GravaArquivoAnexado()
{
    // Taken by reference because the path doubles as a flag: the clear at the end tells the editor
    // that nothing is pending. An edit that changes just the description finds it empty and leaves
    // the stored bytes alone.
    QString& arquivo = d->F_Titulo_Pagar_Detalhe_Anexos->arquivoAnexado();
    if (arquivo.isEmpty()) return;
    QFile f(arquivo);
    // Raising here, inside the editor's save, keeps an attachment row from being committed without
    // its content. The message carries the path and the system's reason.
    if (!f.open(QIODevice::ReadOnly)) throw db::Error(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    // The bytes go by bound parameters to the row noted in m_anexoGravado by AfterPost. The row
    // must already have been applied to the database, otherwise the update would find nothing to
    // change.
    conexao().execute(QStringLiteral("UPDATE KORVA_FIN.TITULO_PAGAR_ANEXOS SET ARQUIVO = :1 WHERE ID_TITULO_PAGAR_ANEXOS = :2"),
                      {f.readAll(), m_anexoGravado});
    // Reached just when the update did not raise. After a failure the path is still set, so
    // another attempt to save sends the file again.
    arquivo.clear();
}

void TF_Titulo_Pagar_Detalhe::B_AdicionaAnexosClick()
{
    // Only a title being changed accepts new attachments, so a read-only showing ends at the
    // second test. A new title is saved first because the attachment row refers to it; edits of an
    // existing title stay pending and are not forced to the database.
    if (!d->B_AdicionaAnexos->isEnabled()) return;
    db::Query& t = *MainTable();
    if (!t.isEditing()) return;
    if (t.state() == DatasetState::Insert) {
        Grava();
        if (!t.isEditing()) t.edit();
    }
    AbreAnexos();
    d->F_Titulo_Pagar_Detalhe_Anexos->NovoRegistro(d->Q_TituloPagarAnexos);
    // With the invoice closed the title is not put back in edit after the attachment is made:
    // attachments may be added to it, but its own data stays locked.
    if (!d->v_nota_entrada_fechado && !t.isEditing()) t.edit();
    AbreAnexos();
}

void TF_Titulo_Pagar_Detalhe::B_ModificaAnexosClick()
{
    // The double click on the grid arrives here without passing the button, so the button's state
    // is tested as part of the permission, together with the presence of a row.
    if (!d->B_ModificaAnexos->isEnabled() || !d->Q_TituloPagarAnexos.active() || d->Q_TituloPagarAnexos.isEmpty()) return;
    db::Query& t = *MainTable();
    if (t.state() == DatasetState::Insert) {
        Grava();
        if (!t.isEditing()) t.edit();
    }
    d->F_Titulo_Pagar_Detalhe_Anexos->AlteraRegistro(d->Q_TituloPagarAnexos);
}

void TF_Titulo_Pagar_Detalhe::B_ExcluiAnexosClick()
{
    // The deletion is left to the attachment editor. The list is opened again afterwards, and its
    // afterOpen turns the change and delete buttons off when the last attachment is gone.
    if (!d->B_ExcluiAnexos->isEnabled() || !d->Q_TituloPagarAnexos.active() || d->Q_TituloPagarAnexos.isEmpty()) return;
    d->F_Titulo_Pagar_Detalhe_Anexos->ExcluiRegistro(d->Q_TituloPagarAnexos, true);
    AbreAnexos();
}

void TF_Titulo_Pagar_Detalhe::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick()
{
    if (!d->Q_TituloPagarAnexos.active() || d->Q_TituloPagarAnexos.isEmpty()) return;
    // The row's key is handed over and not the file name: the name is just a caption here, and the
    // grid's query does not carry the content.
    payables::AbreAnexoPorTipo(QStringLiteral("T"), d->Q_TituloPagarAnexos.fieldByName(QStringLiteral("ID_TITULO_PAGAR_ANEXOS")).value());
}

void TF_Titulo_Pagar_Detalhe::B_AnexosNotaEntradaClick()
{
    if (!d->Q_NotaEntrada.active() || d->Q_NotaEntrada.isEmpty()) return;
    // Not shown through mostraUmaVez because the window may turn out not to be needed: its query
    // is opened first, and without rows the user gets a warning instead of an empty window. The
    // unique_ptr releases it in both cases.
    auto visor = std::make_unique<TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada>(this);
    reabre(visor->Q_NotaEntradaAnexos(), "SEQUENCIAL_NOTA_ENTRADA", d->Q_NotaEntrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).value());
    if (visor->Q_NotaEntradaAnexos().isEmpty()) ui::dialogs().warning(QStringLiteral("ATENÇÃO! A Nota Fiscal selecionada não possue anexos."));
    else visor->showModal();
}

void TF_Titulo_Pagar_Detalhe::SpeedButton6Click()
{
    if (!d->Q_NotaEntrada.active() || d->Q_NotaEntrada.isEmpty()) return;
    const int nota = d->Q_NotaEntrada.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asInteger();
    // A missing or zero invoice key would open the due dates window on nothing, so the click is
    // ignored. The key is set in the preparing function, before the window is shown.
    if (nota < 1) return;
    mostraUmaVez<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(this, [&](TF_Titulo_Pagar_Vencimentos_Notas_Entrada& j) {
        j.setPb_Sequencial_Nota_Entrada(nota);
    });
}

// ------------------------------------------------------------------ favoured party

void TF_Titulo_Pagar_Detalhe::btnFavorecidoClick()
{
    db::Query& t = *MainTable();
    // The supplier comes first because the search is limited by it: the favoured parties offered
    // are those registered in the bank accounts of the title's supplier. The field is held by
    // reference and its value is bound to the search further down.
    const Field& fornecedor = t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR"));
    if (fornecedor.isNull()) {
        ui::dialogs().error(QStringLiteral("Informe o Fornecedor!"));
        db::abort();
    }
    ui::focusControl(d->edtFavorecido);
    if (!F_PesquisaGlobal5) return;
    // The title's supplier travels bound, at every search the dialog runs.
    const QVariant r = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT DISTINCT FV.CODIGO_FORNECEDOR \"Código\", FV.RAZAO_SOCIAL \"Razão Social\","
                       " CC.CONTA_CORRENTE || '-' || CC.DIGITO_CONTA \"Conta\", CC.CODIGO_AGENCIA || '-' || CC.DIGITO_AGENCIA \"Agência\","
                       " FV.CGC \"CNPJ\" FROM korva_fin.conta_corrente_entidade CC"
                       " JOIN korva_mat.fornecedor FV ON FV.ID_ENTIDADE = CC.ID_ENTIDADE_FAVORECIDO"
                       " JOIN korva_mat.fornecedor FT ON FT.ID_ENTIDADE = CC.ID_ENTIDADE WHERE FT.CODIGO_FORNECEDOR = :FORNECEDOR"),
        {{QStringLiteral("FORNECEDOR"), fornecedor.value()}}, 1, 2, 3, pgStyle::pgWordSearch);
    // Closing the search without a choice leaves the title as it was. The record is put in edit
    // after this test, so a cancelled search does not turn a browsing record into an edited one.
    if (!r.isValid() || db::isNull(r)) return;
    if (!t.isEditing()) t.edit();
    t.fieldByName(QStringLiteral("CODIGO_FAVORECIDO")).setValue(r);
    // Writing the field from code does not make the control lose the focus, so the exit is called
    // directly to fill the data that depends on the code.
    edtFavorecidoExit();
}

void TF_Titulo_Pagar_Detalhe::edtFavorecidoExit()
{
    db::Query& t = *MainTable();
    // Leaving the field of a title that is just being shown must not write to it. An empty or zero
    // code has nothing to look up and ends on the next test, so passing through the field brings
    // no warning.
    if (!t.isEditing()) return;
    const Field& codigo = t.fieldByName(QStringLiteral("CODIGO_FAVORECIDO"));
    if (codigo.isNull() || codigo.asFloat() == 0) return;
    db::Query c;
    // The typed code is accepted when the title's supplier has an account in favour of that party;
    // a valid supplier code without such an account counts as invalid. Where the pair has several
    // accounts, the order by account key makes the first registered one the account whose data is
    // copied. An account with an unknown bank does not appear, because that join is an inner one.
    c.setSql(QStringLiteral(
        "SELECT FV.ID_ENTIDADE, FV.RAZAO_SOCIAL, FV.CGC, CC.CODIGO_BANCO, CC.CODIGO_AGENCIA, CC.DIGITO_AGENCIA, CC.CONTA_CORRENTE,"
        " CC.DIGITO_CONTA, B.NOME, CC.TIPO_PESSOA_FAVORECIDO"
        " FROM korva_fin.conta_corrente_entidade CC JOIN korva_mat.fornecedor FV ON FV.ID_ENTIDADE = CC.ID_ENTIDADE_FAVORECIDO"
        " JOIN korva_mat.fornecedor FT ON FT.ID_ENTIDADE = CC.ID_ENTIDADE JOIN korva_fin.banco B ON B.CODIGO_BANCO = CC.CODIGO_BANCO"
        " WHERE FV.CODIGO_FORNECEDOR = :FAVORECIDO AND FT.CODIGO_FORNECEDOR = :FORNECEDOR ORDER BY CC.ID_CONTA_CORRENTE_ENTIDADE"));
    c.paramByName(QStringLiteral("FAVORECIDO")).setValue(codigo.value());
    c.paramByName(QStringLiteral("FORNECEDOR")).setValue(t.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).value());
    c.open();
    auto f = [&t](const char* n) -> Field& { return t.fieldByName(QString::fromLatin1(n)); };
    if (c.isEmpty()) {
        // The visible data of the previous party is cleared before the warning, so the tab does
        // not show a name and an account beside a code they do not belong to.
        for (const char* n : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"}) f(n).clear();
        ui::dialogs().warning(QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
        db::abort();
    }
    // Two parts joined by "-"; a missing part leaves the text empty.
    auto junta = [&c](const char* a, const char* b) -> QVariant {
        const Field& x = c.fieldByName(QString::fromLatin1(a));
        const Field& y = c.fieldByName(QString::fromLatin1(b));
        // Agency "0123" with digit "4" gives "0123-4". With the digit null the result is null and
        // not "0123-", so the user sees an empty field instead of half an account.
        return x.isNull() || y.isNull() ? QVariant() : QVariant(x.asString() + QLatin1Char('-') + y.asString());
    };
    f("RAZAO_FAVORECIDO").setValue(c.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
    f("CGC_FAVORECIDO").setValue(c.fieldByName(QStringLiteral("CGC")).value());
    f("BANCO_FAV").setValue(junta("CODIGO_BANCO", "NOME"));
    f("CODIGO_AGENCIA_FAV").setValue(junta("CODIGO_AGENCIA", "DIGITO_AGENCIA"));
    f("CONTA_CORRENTE_FAV").setValue(junta("CONTA_CORRENTE", "DIGITO_CONTA"));
    // The same account again, in separate parts. The fields above hold joined text for display;
    // these keep the bank, agency, account and digits apart, where a missing digit does not empty
    // the rest.
    f("CODIGO_BANCO_FAVORECIDO_CCE").setValue(c.fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    f("TIPO_PESSOA_FAVORECIDO_CCE").setValue(c.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).value());
    f("CONTA_FAVORECIDO_CCE").setValue(c.fieldByName(QStringLiteral("CONTA_CORRENTE")).value());
    f("DIGITO_CONTA_FAVORECIDO_CCE").setValue(c.fieldByName(QStringLiteral("DIGITO_CONTA")).value());
    f("AGENCIA_FAVORECIDO_CCE").setValue(c.fieldByName(QStringLiteral("CODIGO_AGENCIA")).value());
    f("DIGITO_AGENCIA_CCE").setValue(c.fieldByName(QStringLiteral("DIGITO_AGENCIA")).value());
    // Runs last because it reads TIPO_PESSOA_FAVORECIDO_CCE, which was written just above. Called
    // earlier, it would choose the label and mask of the previous party.
    ajustaRotuloFavorecido();
}

void TF_Titulo_Pagar_Detalhe::ajustaRotuloFavorecido()
{
    // This can be called while no title is open, and reading a field then would fail.
    if (!MainTable() || !MainTable()->active()) return;
    const QString tipo = MainTable()->fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO_CCE")).asString();
    // The label and the mask treat an unknown kind of person differently: "J" gives CNPJ with its
    // mask and "F" gives CPF with its mask, while an empty kind shows the label CPF with no mask.
    // An empty setting also ends in no mask, leaving the number as stored.
    d->lblCNPJ->setText(tipo == QLatin1String("J") ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    const QVariant mascara = tipo == QLatin1String("J") ? LeConfiguracao(QStringLiteral("MASCARA_CNPJ"))
                           : tipo == QLatin1String("F") ? LeConfiguracao(QStringLiteral("MASCARA_CPF"))
                                                        : QVariant();
    MainTable()->fieldByName(QStringLiteral("CGC_FAVORECIDO")).editMask = vazio(mascara) ? QString() : mascara.toString();
}

// ------------------------------------------------------------------ payment history printout

void TF_Titulo_Pagar_Detalhe::b_imprimirClick()
{
    // The menu entry and the button lead here too when there is nothing to print. The report reads
    // the open amount from the current payment row, so at least one row is a condition of the
    // printout.
    if (!d->Q_Baixa.active() || d->Q_Baixa.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Não há Dados para Imprimir! "));
        return;
    }
    ImprimeHistoricoPagamento();
}

// ------------------------------------------------------------------ minimum term

int TF_Titulo_Pagar_Detalhe::PrazoMinimo(const QString& empenhos, const std::vector<QVariant>& valores, double& prazo)
{
    // Finds two numbers: the minimum term, as the result, and the title's actual term, in `prazo`.
    // Dates are truncated before the subtraction, so times of day do not matter: issued on 1 March
    // and due on 11 March gives 10. `empenhos` is appended to the statement as SQL text, so it
    // must come from the code, with its values passed bound in `valores` and the title's key
    // first.
    db::Query& t = *MainTable();
    db::Query p;
    p.setSql(QStringLiteral("SELECT P.DIAS_MINIMO_VENCIMENTO, TRUNC(:VENCIMENTO) - TRUNC(:EMISSAO) PRAZO FROM korva_fin.parametros P"
                            " WHERE P.CODIGO_EMPRESA = :LOCAL"));
    p.paramByName(QStringLiteral("VENCIMENTO")).setValue(t.fieldByName(QStringLiteral("DATA_VENCIMENTO")).value());
    p.paramByName(QStringLiteral("EMISSAO")).setValue(t.fieldByName(QStringLiteral("DATA_EMISSAO")).value());
    p.paramByName(QStringLiteral("LOCAL")).setValue(t.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).value());
    p.open();
    const int limite = p.isEmpty() ? 0 : p.field(0).asInteger();
    prazo = p.isEmpty() ? 0 : p.field(1).asFloat();
    // The accounts' own minimum, by the stored title's company (:1 is the title's key).
    const int porEmpenho = conexao().scalar(QStringLiteral(
        "SELECT NVL(MIN(PE.DIAS_MINIMO_VENCIMENTO), -1) FROM korva_fin.parametros_empenho PE"
        " WHERE PE.CODIGO_EMPRESA = (SELECT T.CODIGO_EMPRESA FROM korva_fin.titulo_pagar T WHERE T.SEQUENCIAL_TITULO_PAGAR = :1)"
        " AND PE.CODIGO_EMPENHO ") + empenhos, valores).toInt();
    // The account minimum replaces the one of the collecting place even when it is smaller: with 5
    // days for the place and 3 for the account the result is 3. An account minimum of 0 also
    // counts and lifts the limit. MIN ignores accounts without a value, and -1 says that none has
    // one.
    return porEmpenho >= 0 ? porEmpenho : limite;
}

bool TF_Titulo_Pagar_Detalhe::VerificaPrazoMinimo()
{
    db::Query& t = *MainTable();
    const QVariant k = chave();
    double prazo = 0;
    // The commitments of the stored cost lines.
    const int limite = PrazoMinimo(
        QStringLiteral("IN (SELECT C.CODIGO_EMPENHO FROM korva_fin.custo_titulo_pagar C WHERE C.SEQUENCIAL_TITULO_PAGAR = :1)"), {k}, prazo);
    // A limit of 0 or less means no rule. The limit itself is accepted: with 5 days a term of 5
    // passes and one of 4 goes on to the next test. A record whose dataset reports modifications
    // is let through as well.
    if (limite <= 0 || prazo >= limite || t.modified()) return true;
    // Titles born of a conversion are exempt from the minimum term. The query runs just for a
    // title that would otherwise be refused, which spares a trip to the database in the usual
    // case.
    if (conexao().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.item_conversao_pagar WHERE sequencial_titulo_destino = :1"), {k}).toInt() > 0)
        return true;
    ui::dialogs().information(QStringLiteral("O prazo de vencimento deve ser maior que %1 dias!").arg(limite));
    // The page is brought forward before the focus, since a control on a hidden page cannot take
    // it. The false result tells the caller that the window should stay open.
    d->PageControl1->setActivePage(d->TabSheet1);
    ui::focusControl(d->DBDateEdit2);
    return false;
}

// ------------------------------------------------------------------ charges

void TF_Titulo_Pagar_Detalhe::dbMultaPercExit()
{
    db::Query& t = *MainTable();
    // A value of 1000 with a percent of 2 gives a fine of 20. A percent of zero does not touch
    // MULTA, so a fine typed as an amount survives a pass through this field. The net value is
    // recalculated in either case.
    if (t.isEditing() && t.fieldByName(QStringLiteral("JUROS_MULTA")).asFloat() > 0)
        t.fieldByName(QStringLiteral("MULTA")).setAsFloat(t.fieldByName(QStringLiteral("JUROS_MULTA")).asFloat()
                                                          * t.fieldByName(QStringLiteral("VALOR")).asFloat() / 100);
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::dbMoraPercExit()
{
    db::Query& t = *MainTable();
    if (t.isEditing()) {
        // A value of 1000 with a percent of 0.1 gives a daily interest of 1. Daily interest and
        // fixed interest exclude each other, so the next test clears VALOR_JUROS when there is a
        // daily amount, whether it was derived here or typed before.
        if (t.fieldByName(QStringLiteral("JUROS_MORA")).asFloat() > 0)
            t.fieldByName(QStringLiteral("MORA_DIARIA")).setAsFloat(t.fieldByName(QStringLiteral("JUROS_MORA")).asFloat()
                                                                    * t.fieldByName(QStringLiteral("VALOR")).asFloat() / 100);
        if (t.fieldByName(QStringLiteral("MORA_DIARIA")).asFloat() != 0 && t.fieldByName(QStringLiteral("VALOR_JUROS")).asFloat() != 0)
            t.fieldByName(QStringLiteral("VALOR_JUROS")).setAsFloat(0);
    }
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit12Exit()
{
    db::Query& t = *MainTable();
    // The opposite direction of dbMoraPercExit: a fixed interest wins over the daily one. The
    // percent has to be cleared along with the daily amount; if it stayed, the next exit of the
    // percent field would calculate the daily interest again and erase the fixed value.
    if (t.isEditing() && t.fieldByName(QStringLiteral("VALOR_JUROS")).asFloat() != 0 && t.fieldByName(QStringLiteral("MORA_DIARIA")).asFloat() != 0) {
        t.fieldByName(QStringLiteral("MORA_DIARIA")).setAsFloat(0);
        t.fieldByName(QStringLiteral("JUROS_MORA")).setAsFloat(0);
    }
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::AdrockDBCalcEdit4Exit()
{
    db::Query& t = *MainTable();
    if (t.isEditing()) {
        // A discount opens the way to its type and limit date and drops the daily discount, since
        // the two exclude each other. Without a discount the date loses its meaning: it is
        // cleared, both controls are locked, and the focus jumps over them to the daily discount.
        if (t.fieldByName(QStringLiteral("DESCONTO")).asFloat() != 0) {
            d->DBDateEdit4->setEnabled(true);
            d->DBComboBox1->setEnabled(true);
            ui::setBackground(d->DBComboBox1, QColor(Qt::white));
            ui::focusControl(d->DBComboBox1);
            if (t.fieldByName(QStringLiteral("DESCONTO_DIARIO")).asFloat() != 0) t.fieldByName(QStringLiteral("DESCONTO_DIARIO")).setAsFloat(0);
        } else {
            t.fieldByName(QStringLiteral("DATA_DESCONTO")).clear();
            d->DBDateEdit4->setEnabled(false);
            d->DBComboBox1->setEnabled(false);
            ui::setBackground(d->DBComboBox1, QColor(0xF0, 0xF0, 0xF0));
            ui::focusControl(d->DBEdit16);
        }
    }
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::DBComboBox1Exit()
{
    db::Query& t = *MainTable();
    if (t.isEditing()) {
        // The second step of the same path: after the type, the focus goes to the limit date when
        // there is a discount and to the daily discount when there is none. The discount is tested
        // again because it may have been emptied since its own field was left.
        if (t.fieldByName(QStringLiteral("DESCONTO")).asFloat() != 0) {
            d->DBDateEdit4->setEnabled(true);
            ui::focusControl(d->DBDateEdit4);
            if (t.fieldByName(QStringLiteral("DESCONTO_DIARIO")).asFloat() != 0) t.fieldByName(QStringLiteral("DESCONTO_DIARIO")).setAsFloat(0);
        } else {
            t.fieldByName(QStringLiteral("DATA_DESCONTO")).clear();
            d->DBDateEdit4->setEnabled(false);
            ui::focusControl(d->DBEdit16);
        }
    }
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::DBEdit16Exit()
{
    db::Query& t = *MainTable();
    // Here the daily discount wins and the fixed one is removed with its limit date. Together with
    // AdrockDBCalcEdit4Exit this makes the kind of discount the user filled last the one that
    // stays.
    if (t.isEditing() && t.fieldByName(QStringLiteral("DESCONTO_DIARIO")).asFloat() > 0 && t.fieldByName(QStringLiteral("DESCONTO")).asFloat() > 0) {
        t.fieldByName(QStringLiteral("DESCONTO")).setAsFloat(0);
        t.fieldByName(QStringLiteral("DATA_DESCONTO")).clear();
    }
    CalculaValorLiquido();
}

void TF_Titulo_Pagar_Detalhe::DBDateEdit4Exit()
{
    db::Query& t = *MainTable();
    const Field& limite = t.fieldByName(QStringLiteral("DATA_DESCONTO"));
    const Field& venc = t.fieldByName(QStringLiteral("DATA_VENCIMENTO"));
    // Days are compared without the time, and a limit on the due date itself is accepted. If
    // either date is missing there is nothing to compare. A refused date is cleared and not
    // corrected, and the net value is then calculated without it.
    if (t.isEditing() && !limite.isNull() && !venc.isNull() && limite.asDateTime().date() > venc.asDateTime().date()) {
        ui::dialogs().information(QStringLiteral("ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!"));
        t.fieldByName(QStringLiteral("DATA_DESCONTO")).clear();
        // The date control may be disabled or out of sight at this moment, so it is asked whether
        // it can take the focus before receiving it.
        if (ui::canFocus(d->DBDateEdit4)) ui::focusControl(d->DBDateEdit4);
    }
    CalculaValorLiquido();
}

// ------------------------------------------------------------------ payment history report

void TF_Titulo_Pagar_Detalhe::montaRelatorioHistorico()
{
    using namespace platform::report;
    // Lays the report out once; ImprimeHistoricoPagamento fills the changing parts before each
    // preview. Rows come from the payment pipeline, the heading reads the title record through
    // beforePrint functions, and the totals are labels left empty here and written later.
    Report& r = d->RB_Relatorio;
    r.name = QStringLiteral("Histórico Pagamento");
    r.page = PageSetup::a4();
    r.page.orientation = Orientation::Landscape;
    r.setPipeline(QStringLiteral("Q_Baixa"), &d->ppBaixa);
    r.setPipeline(QStringLiteral("Q_Resumo"), &d->ppResumo);
    r.data.pipeline = QStringLiteral("Q_Baixa");
    const QString valor = QStringLiteral("#,0.00;-#,0.00");

    r.title.height = 34;
    Element& logo = r.title.add(Element::picture(QStringLiteral("Imagem"), {0, 0, 30, 15}, ImageFit::KeepAspect));
    logo.beforePrint = [](Element& e) {
        // The handler runs in the middle of printing, where an exception would end the whole
        // report. The logo is an ornament, so a failure to load it is swallowed and the report
        // goes on.
        try {
            e.image = LogotipoEmpresa();
        } catch (...) {
            // a logo that cannot be read leaves the picture empty
        }
    };
    Element& titulo = r.title.add(Element::label(QStringLiteral("Titulo"), QStringLiteral("Histórico Pagamento"), {100, 2, 90, 7}));
    titulo.font.pointSize = 12;
    titulo.font.bold = true;
    // The title's own data, taken from the editor's record when the report runs.
    int linha = 0;
    for (const auto& [rotulo, campo] : {std::pair{"Empresa:", "RAZAO_SOCIAL_EMPRESA"}, std::pair{"Fornecedor:", "RAZAO_SOCIAL_FORNECEDOR"},
                                        std::pair{"Vencimento:", "DATA_VENCIMENTO"}, std::pair{"N° Título:", "NUMERO_TITULO"},
                                        std::pair{"Valor:", "VALOR"}}) {
        // Each line stands 4.2 below the one before: 12, 16.2, 20.4, 24.6 and 28.8. The last ends
        // at 32.8, within the title height of 34; a sixth line would need a taller band.
        const qreal topo = 12 + 4.2 * linha++;
        r.title.add(Element::label(QStringLiteral("Rotulo_") + QString::fromLatin1(campo), QString::fromUtf8(rotulo), {40, topo, 25, 4}));
        Element& e = r.title.add(Element::label(QStringLiteral("Valor_") + QString::fromLatin1(campo), QString(), {66, topo, 150, 4}));
        // The name is copied into a QString of its own and captured by value, because the function
        // runs when the report prints, long after this loop. The field is read at that time, so
        // the layout built once serves whichever title is open.
        const QString nome = QString::fromLatin1(campo);
        e.beforePrint = [this, nome](Element& el) {
            const Field& f = MainTable()->fieldByName(nome);
            el.text = nome == QLatin1String("VALOR") ? platform::text::FormatFloat(QStringLiteral("#,0.00;-#,0.00"), f.asFloat())
                    : nome == QLatin1String("DATA_VENCIMENTO") ? f.asDateTime().toString(QStringLiteral("dd/MM/yyyy"))
                                                               : f.asString();
        };
    }
    struct Coluna { const char* titulo; const char* campo; qreal x, w; bool numero; };
    // Positions leave a gap of 1 between columns: "Data" starts at 11 and is 20 wide, so "Tipo"
    // starts at 32. The last one ends at 277. Widening a column means moving those to its right by
    // the same amount. `numero` selects the money format and the right alignment, for the heading
    // as well as the value.
    const Coluna colunas[] = {{"Conc.", "CONCILIADO", 0, 10, false}, {"Data", "DATA", 11, 20, false},
                              {"Tipo", "CODIGO_TIPO_BAIXA", 32, 10, false}, {"Moeda", "CIFRA", 43, 12, false},
                              {"Bruto", "VALOR_BRUTO", 56, 24, true}, {"Acréscimos", "ACRESCIMOS", 81, 22, true},
                              {"Descontos", "DESCONTOS", 104, 22, true}, {"Líquido", "VALOR_LIQUIDO", 127, 24, true},
                              {"Banco", "CODIGO_BANCO", 152, 12, false}, {"Agência", "CODIGO_AGENCIA", 165, 14, false},
                              {"Conta", "NUMERO_CONTA", 180, 20, false}, {"Documento", "DOCUMENTO", 201, 50, false},
                              {"Usuário", "USUARIO", 252, 25, false}};
    r.columnHeader.height = 6;
    r.data.detail.height = 5;
    for (const Coluna& c : colunas) {
        Element& t = r.columnHeader.add(Element::label(QStringLiteral("Cab_") + QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), {c.x, 1, c.w, 4}));
        t.font.bold = true;
        Element& d = r.data.detail.add(Element::dataText(QStringLiteral("Det_") + QString::fromLatin1(c.campo), QString::fromLatin1(c.campo),
                                                         {c.x, 0, c.w, 4}, c.numero ? valor : QString()));
        if (c.numero) t.align = d.align = Align::Right;
    }
    r.summary.height = 30;
    struct Total { const char* nome; const char* rotulo; qreal topo; };
    // The first member becomes part of the element names: "Original" creates RotuloOriginal and
    // ValorOriginal. ImprimeHistoricoPagamento finds the elements by these names, so a change here
    // has to be repeated there.
    const Total totais[] = {{"Original", "Original", 5}, {"Atualizado", "Atualizado", 9.23}, {"LiquidadoNacional", "Liquidado", 13.5},
                            {"LiquidadoEstrangeira", "Liquidado", 17.73}, {"EmAberto", "Em Aberto", 21.96}};
    for (const Total& t : totais) {
        r.summary.add(Element::label(QStringLiteral("Rotulo") + QString::fromLatin1(t.nome), QString::fromUtf8(t.rotulo), {180, t.topo, 40, 4}));
        r.summary.add(Element::label(QStringLiteral("Valor") + QString::fromLatin1(t.nome), QString(), {222, t.topo, 40, 4})).align = Align::Right;
    }
    r.pageFooter.height = 8;
    r.pageFooter.add(Element::label(QStringLiteral("Rodape"), QStringLiteral("KORVA - Sistemas Corporativos (RB)"), {0, 2, 80, 4}));
    r.pageFooter.add(Element::label(QStringLiteral("RotuloEmissao"), QStringLiteral("Emissão :"), {120, 2, 16, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("Emissao"), SystemValue::PrintDateTime, {137, 2, 40, 4}));
    r.pageFooter.add(Element::systemValue(QStringLiteral("Pagina"), SystemValue::PageNumberOfCount, {250, 2, 30, 4}));
}

// Prepares the totals from what the editor holds and opens the preview, so AbreAbasDoTitulo must
// have run for this title. The foreign line follows the screen through isHidden(), which tells
// whether the label itself was hidden; a test of visibility would also fail merely because another
// tab is in front.
void TF_Titulo_Pagar_Detalhe::ImprimeHistoricoPagamento()
{
    using namespace platform::report;
    Report& r = d->RB_Relatorio;
    // An empty summary band means that the layout does not exist yet. It is built at the first
    // printing and reused afterwards; building it twice would add the elements a second time. For
    // the same reason text, visibility and position are written again on each run.
    if (r.summary.elements().empty()) montaRelatorioHistorico();
    const QString valor = QStringLiteral("#,0.00;-#,0.00");
    auto poe = [&r](const char* nome, const QString& texto, bool visivel, qreal topo) {
        // Looks up the value and its caption and changes them as a pair. The results are used
        // without a test, so the name passed must be one of those in the table of totals of
        // montaRelatorioHistorico.
        Element* e = r.summary.find(QStringLiteral("Valor") + QString::fromLatin1(nome));
        Element* l = r.summary.find(QStringLiteral("Rotulo") + QString::fromLatin1(nome));
        e->text = texto;
        e->visible = l->visible = visivel;
        e->top = topo;
        l->top = topo;
    };
    // The foreign line as the first foreign row on screen: hidden there, "Em Aberto" moves up.
    const bool estrangeira = !d->LbEstrangeira1->isHidden();
    poe("Original", platform::text::FormatFloat(valor, MainTable()->fieldByName(QStringLiteral("VALOR")).asFloat()), true, 5);
    poe("Atualizado", platform::text::FormatFloat(valor, MainTable()->fieldByName(QStringLiteral("VALOR_LIQUIDO")).asFloat()), true, 9.23);
    poe("LiquidadoNacional", platform::text::FormatFloat(valor, d->Q_Resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO_N")).asFloat()), true, 13.5);
    // The captions are copied from the screen, where linhasMoeda may have given them another text,
    // so paper and tab name the settled amounts alike.
    r.summary.find(QStringLiteral("RotuloLiquidadoNacional"))->text = d->LbNacional->text();
    r.summary.find(QStringLiteral("RotuloLiquidadoEstrangeira"))->text = d->LbEstrangeira1->text();
    // Without a foreign currency paid, "Em Aberto" takes the foreign line's place.
    poe("LiquidadoEstrangeira", platform::text::FormatFloat(valor, d->Q_Resumo.fieldByName(QStringLiteral("VALOR_LIQUIDADO1_E")).asFloat()),
        estrangeira, 17.73);
    poe("EmAberto", platform::text::FormatFloat(valor, d->Q_Baixa.fieldByName(QStringLiteral("VALOR_ABERTO")).asFloat()), true,
        estrangeira ? 21.96 + 4.23 : 17.73 + 4.23);
    TF_Preview previa(this);
    previa.Execute(r);
}
