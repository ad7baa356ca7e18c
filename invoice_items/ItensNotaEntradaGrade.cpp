// The items grid of the invoice editor: selection marks, deleting the selected items, the
// search by code or description, and what follows the save or the deletion of an item (the
// item written at once, the invoice values and the automatic tax rows rebuilt).
#include "invoice_items/ItensNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "invoice_items/ChecagemItemEntrada.h"
#include "invoice_items/TributacaoItem.h"
#include "invoice_items/RespostasDaRenovacao.h"
#include "invoice_items/U_Custo_Item_Entrada.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "incoming_invoice/NotaEntradaValores.h"
#include "shell/CamposRegistro.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QMenu>

using namespace platform;
using registro::numero;

namespace {


// The invoice's header row.
double chave(TF_Nota_Entrada_Detalhe_Novo& e)
{
    db::Dataset* h = e.Cabecalho();
    return h && h->active() ? numero(*h, "SEQUENCIAL_NOTA_ENTRADA") : 0;
}

// Controls of the tab switched off while a walk over the items runs, back on at the end
// (also on failure).
class ControlesDesligados {
public:
    explicit ControlesDesligados(QWidget* w) : m_w(w) { m_w->setEnabled(false); }
    ~ControlesDesligados() { m_w->setEnabled(true); }

private:
    QWidget* m_w;
};

// Typed characters are discarded (the field is chosen with the mouse or the arrows, never by
// a letter that picks another field under the text being searched).
class SemCaracteres : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            if (!t.isEmpty() && t.at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(o, e);
    }
};

} // namespace

void ItensNotaEntrada::MontaOperacoesGrade()
{
    using namespace platform::ui;
    TabSheet* aba = Editor.component<platform::ui::TabSheet>("TabSheetItens");
    auto* barra = new QHBoxLayout;
    b_exclui_item = new SpeedButton(aba, QStringLiteral("b_exclui_item"), QStringLiteral("Exclui registro "));
    b_MarcarTodos = new SpeedButton(aba, QStringLiteral("b_MarcarTodos"), QStringLiteral("Selecionar Todos"));
    b_DesmarcarTodos = new SpeedButton(aba, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    cbCampoPesq = new ComboBox(aba, QStringLiteral("cbCampoPesq"));
    cbCampoPesq->addItems({QStringLiteral("Código"), QStringLiteral("Descrição")});
    cbCampoPesq->setEditable(false);
    cbCampoPesq->installEventFilter(new SemCaracteres(cbCampoPesq));
    edtPesq = new Edit(aba, QStringLiteral("edtPesq"));
    for (QWidget* w : std::initializer_list<QWidget*>{b_exclui_item, b_MarcarTodos, b_DesmarcarTodos, cbCampoPesq, edtPesq})
        barra->addWidget(w);
    barra->addStretch();
    static_cast<QBoxLayout*>(aba->layout())->insertLayout(1, barra);
    QObject::connect(b_exclui_item, &QToolButton::clicked, aba, [this] { ui::firewall([&] { b_exclui_itemClick(); }); });
    QMenu* menu = MenuJanela(&Editor, QStringLiteral("PopupMenuItens"));
    const std::pair<MenuItem**, std::pair<const char*, QKeySequence>> entradas[] = {
        {&Adiciona1, {"Adiciona", QKeySequence(Qt::Key_Insert)}},
        {&Modifica1, {"Modifica", QKeySequence(Qt::Key_Return)}},
        {&Exclui1, {"Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete)}}};
    SpeedButton* botoes[] = {b_add_item, b_modifica_item, b_exclui_item};
    view_ItensEntrada->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (std::size_t i = 0; i < std::size(entradas); ++i) {
        const auto& [destino, texto] = entradas[i];
        MenuItem* m = ItemMenu(&Editor, menu, QString::fromLatin1(texto.first) + QStringLiteral("1"),
                               QString::fromLatin1(texto.first), texto.second);
        Editor.removeAction(m);
        view_ItensEntrada->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        SpeedButton* botao = botoes[i];
        QObject::connect(m, &QAction::triggered, aba, [botao] { botao->click(); });
        *destino = m;
    }
    QObject::connect(b_MarcarTodos, &QToolButton::clicked, aba, [this] { ui::firewall([&] { MarcaTodosItens(1); }); });
    QObject::connect(b_DesmarcarTodos, &QToolButton::clicked, aba, [this] { ui::firewall([&] { MarcaTodosItens(0); }); });
    QObject::connect(cbCampoPesq, &QComboBox::activated, aba, [this] { ui::firewall([&] { cbCampoPesqClick(); }); });
    QObject::connect(edtPesq, &QLineEdit::textChanged, aba, [this] { ui::firewall([&] { edtPesqChange(); }); });

    db::Query& q = Q_Item_Entrada();
    // Display formats of the item's values after every opening.
    q.afterOpen = [this, aoAbrir = q.afterOpen](db::Dataset& ds) {
        FormataItens(ds);
        if (aoAbrir)
            aoAbrir(ds);
    };
    const auto semMarca = [this](db::Dataset&) { Editor.setVSelecao(false); };
    q.beforeEdit = semMarca;
    q.beforeInsert = semMarca;
    q.beforePost = [this](db::Dataset&) { Q_Item_EntradaBeforePost(); };
    q.afterPost = [this](db::Dataset&) { Q_Item_EntradaAfterPost(); };
    q.beforeDelete = [this](db::Dataset&) { Q_Item_EntradaBeforeDelete(); };
    q.afterDelete = [this](db::Dataset&) { Q_Item_EntradaAfterDelete(); };
    q.beforeScroll = [this](db::Dataset&) { view_ItensEntrada->collapseAll(); };
}

void ItensNotaEntrada::FormataItens(db::Dataset& ds)
{
    struct Formato {
        const char* formato;
        std::initializer_list<const char*> campos;
    };
    static const Formato formatos[] = {
        {"###,###,##0.00",
         {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "ICMS", "IPI", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO",
          "VALOR_DESCONTO", "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
          "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS", "VALOR_FRETE", "VALOR_IPI_NFE",
          "BASE_CALCULO_IPI", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS",
          "BASE_CALCULO_ISS", "VALOR_ISS", "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF", "BASE_CALCULO_IMPORTACAO",
          "VALOR_IMPOSTO_IMPORTACAO", "BASE_CALCULO_ICMS_ST_RETIDO", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO",
          "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
          "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA", "DIFERENCIAL_ALIQUOTA",
          "VALOR_DESONERACAO", "VALOR_ICMS_DESTACADO_NFE", "VALOR_DIFERENCIAL_ALIQUOTA"}},
        {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
        {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
        {"###,##0.0000000", {"VALOR_UNITARIO"}},
        {",0.0000000", {"VALOR_UNITARIO_ITEM"}},
        {"###,##0.000000", {"CUSTO_MEDIO"}},
        {",0.00", {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}},
        {",0.000", {"VALOR_BASE_CIAP_BEM"}},
        {"#0.00",
         {"ALIQUOTA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ISS",
          "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "IMPRIME_OBS_ALIQUOTA_ICMS",
          "IMPRIME_OBS_ALIQUOTA_REDUCAO", "IMPORT_VALOR_ADICIONAL_RENOV", "DIFAL_ALIQUOTA_ICMS_DESTINO",
          "DIFAL_PERCENTUAL_PARTILHA", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL",
          "DIFAL_PERCENTUAL_POBREZA", "ALIQUOTA_DESONERACAO", "ALIQUOTA_ESTADO_ORIGEM"}},
        {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
        {",0.00 %", {"PREV_ALIQUOTA", "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS", "PREV_ALIQUOTA_25_ANOS"}},
    };
    for (const Formato& f : formatos)
        for (const char* c : f.campos)
            if (db::Field* campo = ds.findField(QString::fromLatin1(c)))
                campo->displayFormat = QString::fromLatin1(f.formato);
    // boxes: with decimals when the item current at opening is a product with a composition
    if (db::Field* caixas = ds.findField(QStringLiteral("QUANTIDADE_CAIXA")))
        caixas->displayFormat = numero(ds, "POSSUI_COMPOSICAO") != 0 ? QStringLiteral(",0.00") : QStringLiteral(",0");
}

void ItensNotaEntrada::PageControl1Change()
{
    if (Editor.component<platform::ui::PageControl>("PageControl1")->activePage() != Editor.component<platform::ui::TabSheet>("TabSheetItens"))
        return;
    // Entering the tab shows the items as stored (generated or written elsewhere meanwhile)
    // and starts the item search afresh.
    AbreItens();
    cbCampoPesq->setCurrentIndex(0);
    edtPesq->clear();
    if (ui::canFocus(edtPesq))
        ui::focusControl(edtPesq);
    if (ui::GridColumn* remessa = view_ItensEntrada->column(QStringLiteral("view_ItensEntradaNOTA_REMESSA"))) {
        remessa->visible = Editor.vRealizaApontamentoRetornoNotaRemessa() == 1;
        view_ItensEntrada->columnsChanged();
    }
}

void ItensNotaEntrada::NotaRecalculada()
{
    AbreItens();
}

int ItensNotaEntrada::ContaItensSelecionados()
{
    db::Query& q = Q_Item_Entrada();
    if (!q.active())
        return 0;
    int n = 0;
    const db::Bookmark atual = q.bookmark();
    q.first();
    while (!q.eof()) {
        if (numero(q, "SELECIONADO") == 1)
            ++n;
        q.next();
    }
    if (q.bookmarkValid(atual))
        q.gotoBookmark(atual);
    return n;
}

void ItensNotaEntrada::MarcaTodosItens(int valor)
{
    db::Query& q = Q_Item_Entrada();
    if (!q.active() || q.isEmpty())
        return;
    const int linha = q.recNo();
    {
        ControlesDesligados desligados(Editor.component<platform::ui::TabSheet>("TabSheetItens"));
        struct Fim {
            ItensNotaEntrada& t;
            ~Fim() { t.Editor.setVSelecao(false); }
        } fim{*this};
        try {
            q.first();
            while (!q.eof()) {
                q.edit();
                q.fieldByName(QStringLiteral("SELECIONADO")).setAsFloat(valor);
                Editor.setVSelecao(true);
                q.post();
                q.next();
            }
        } catch (...) {
            q.setRecNo(linha);
            throw;
        }
        q.setRecNo(linha);
    }
}

void ItensNotaEntrada::b_exclui_itemClick()
{
    db::Query& q = Q_Item_Entrada();
    if (!b_exclui_item->isEnabled() || !q.active() || q.isEmpty())
        return;
    db::Dataset& nota = *Editor.Cabecalho();
    const int selecionados = ContaItensSelecionados();
    if (numero(nota, "IMPORTADA") == 1 && selecionados != q.recordCount()) {
        ui::dialogs().warning(QStringLiteral("Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é"
                                             " permitido excluir itens individuais quando a Nota Fiscal for importada"
                                             " por XML"));
        return;
    }
    if (selecionados == 0) {
        ui::dialogs().information(QStringLiteral("Não há ítens selecionados!"));
        return;
    }
    if (ui::dialogs().confirm(QStringLiteral("Deseja excluir todos os registros selecionados?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    ControlesDesligados desligados(Editor.component<platform::ui::TabSheet>("TabSheetItens"));
    // Each deleted row is written at once; a failure stops at that row, the rows deleted
    // before it stay deleted.
    q.first();
    while (!q.eof()) {
        if (numero(q, "SELECIONADO") == 1) {
            q.remove();
            q.applyUpdates();
            q.commitUpdates();
        } else {
            q.next();
        }
    }
}

void ItensNotaEntrada::cbCampoPesqClick()
{
    edtPesq->clear();
    edtPesq->setFocus();
}

void ItensNotaEntrada::edtPesqChange()
{
    const QString texto = edtPesq->text();
    if (texto.isEmpty())
        return;
    db::Query& q = Q_Item_Entrada();
    if (!q.active())
        return;
    const double nota = chave(Editor);
    const db::LocateOptions opcoes{true, true};
    if (cbCampoPesq->currentIndex() == 0) {
        bool ok = false;
        const qlonglong codigo = texto.trimmed().toLongLong(&ok);
        if (!ok) {
            edtPesq->clear();
            return;
        }
        q.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;CODIGO_MATERIAL"), {nota, codigo}, opcoes);
    } else {
        q.locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL"), {nota, texto}, opcoes);
    }
}

void ItensNotaEntrada::Q_Item_EntradaAfterPost()
{
    db::Query& q = Q_Item_Entrada();
    if (m_soMarca) {
        m_soMarca = false;
        return;
    }
    if (!ItemEscritoAoGravar())
        return;
    // A run over every item (the unit-cost refresh) writes its items after the last, all in
    // one transaction (EscreveItensAdiados)
    if (m_recalculoAdiado) {
        m_recalculoPendente = true;
        return;
    }
    // The item reaches the database now, apart from the invoice's save
    q.applyUpdates();
    q.commitUpdates();
    RecalculaNotaDoItem();
}

void ItensNotaEntrada::EscreveItensAdiados()
{
    if (!m_recalculoPendente)
        return;
    db::Query& q = Q_Item_Entrada();
    q.applyUpdates();
    q.commitUpdates();
}

// What an item posted on its own would have written at once: an item with material, price
// and goods value (Q_Item_EntradaAfterPost).
bool ItensNotaEntrada::ItemEscritoAoGravar()
{
    db::Query& q = Q_Item_Entrada();
    return !q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).isNull() && numero(q, "VALOR_UNITARIO_ITEM") > 0
           && numero(q, "VALOR_MERCADORIA") > 0;
}

void ItensNotaEntrada::RecalculaNotaDoItem()
{
    db::Query& q = Q_Item_Entrada();
    if (!Editor.component<platform::ui::DBEdit>("DBEdit8")->isEnabled())
        configurarCampoDesconto(0, 0, QStringLiteral("S"));
    nota_entrada::AtualizaValorNota(Editor);
    nota_entrada::Valor_Total(Editor);
    MostraCompraGrade(LeConfiguracao(QStringLiteral("compra_grade")).toInt() == 1);
    // The entry date may not move before the costing date of the system
    db::Dataset& nota = *Editor.Cabecalho();
    const QVariant custo = LeConfiguracao(QStringLiteral("Data_Sistema_Custo_NE"));
    db::Field* entrada = nota.findField(QStringLiteral("DATA_ENTRADA"));
    const bool bloqueia = !db::isNull(custo) && entrada && !entrada->isNull()
                          && custo.toDateTime() > entrada->asDateTime();
    Editor.component<platform::ui::DBDateEdit>("DBDateEdit1")->setEnabled(!bloqueia);
    const double sequencial = chave(Editor);
    nota_entrada::GeraTributacaoNota(sequencial);
    AbreSeriePlaca(q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    nota_entrada::AtualizaValorNota(Editor);
    for (const auto& a : Editor.Abas())
        if (a.get() != this)
            a->NotaRecalculada();
}

void ItensNotaEntrada::Q_Item_EntradaBeforeDelete()
{
    db::Query& q = Q_Item_Entrada();
    Editor.setVSelecao(false);
    const QVariant item = q.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value();
    db::Connection& c = db::mainConnection();
    // Batch labels already printed
    const QVariant etiquetas = c.scalar(QStringLiteral("SELECT 1 FROM korva_mat.lote_validade"
                                                       " WHERE sequencial_item_entrada = :1 AND etiqueta_impressa = 1"),
                                        {item});
    if (!db::isNull(etiquetas)
        && ui::dialogs().confirm(QStringLiteral("Atenção!Existem etiquetas impressas para o lote de validade!Se confirmar"
                                                " a exclusão as etiquetas deverão ser substituídas!Deseja continuar?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes)
        db::abort();
    // Physical-reception adjustment of the material in the invoice
    const QVariant ajuste = c.scalar(QStringLiteral("SELECT 1 FROM korva_mat.conta_corrente_estoque_ajuste"
                                                    " WHERE codigo_material = :1 AND sequencial_nota_entrada = :2"),
                                     {q.fieldByName(QStringLiteral("CODIGO_MATERIAL")).value(), chave(Editor)});
    if (!db::isNull(ajuste)
        && ui::dialogs().confirm(QStringLiteral("Atenção! Este item possui ajuste de recepção física, e caso seja excluído"
                                                " o ajuste será excluído também. Deseja Continuar?"),
                                 ui::Buttons::YesNo)
               != ui::ModalResult::Yes)
        db::abort();
    // What the item carries (import additions, assets, asset locations, CIAP instalments,
    // batches) is deleted with the item, in the same transaction, when the deletion is applied
    // (ExcluiDependentesItem): a failed deletion leaves them all in place.
    // The item's discount goes back to the invoice discount
    if (!Editor.component<platform::ui::DBEdit>("DBEdit8")->isEnabled())
        configurarCampoDesconto(0, -numero(q, "VALOR_DESCONTO_ITEM"), QStringLiteral("S"));
}

void ItensNotaEntrada::Q_Item_EntradaAfterDelete()
{
    db::Query& q = Q_Item_Entrada();
    if (!q.isEmpty())
        return;
    db::Dataset& nota = *Editor.Cabecalho();
    ExcluiTituloPagarDifal(chave(Editor), numero(nota, "CODIGO_EMPRESA"));
}

void ItensNotaEntrada::ExcluiTituloPagarDifal(double sequencial_nota_entrada, double codigo_empresa)
{
    db::Connection& c = db::mainConnection();
    const QVariant gera = c.scalar(QStringLiteral("SELECT NVL(gerar_titulo_pagar_difal, 0) FROM korva_mat.parametro_materiais"
                                                  " WHERE codigo_empresa = :1"),
                                   {codigo_empresa});
    if (gera.toInt() != 1)
        return;
    c.execute(QStringLiteral("DELETE FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"
                             " AND sequencial_tributacao_entrada IN (SELECT t.sequencial_tributacao_entrada"
                             "   FROM korva_mat.tributacao_entrada t WHERE t.sequencial_nota_entrada = :1"
                             "    AND t.codigo_tipo_tributacao = 4 AND t.diferencial_aliquota IS NOT NULL"
                             "    AND t.codigo_tipo_imposto = 1)"),
              {sequencial_nota_entrada});
}

void ItensNotaEntrada::atualizaDadosCustoMedioUnitario()
{
    // The items as stored: read again unless nothing they come from was written since they
    // were read (the close of an imported invoice reads them when it shows the invoice).
    if (!ItensComoLidos())
        AbreItens();
    db::Query& q = Q_Item_Entrada();
    if (q.isEmpty())
        return;
    q.first();
    db::Connection& c = db::mainConnection();
    const auto texto = [&](const char* nome) { return q.fieldByName(QString::fromLatin1(nome)).asString(); };
    bool deriva = false;
    auto ipi = c.prepare(QStringLiteral("SELECT codigo_tipo_tributacao FROM korva_fis.situacao_tributaria_ipi"
                                        " WHERE codigo_situacao_ipi = :1"));
    ipi->bind(0, texto("SITUACAO_TRIBUTARIA_IPI"));
    ipi->execute();
    deriva = !ipi->next() || ipi->asDouble(0) == 1;
    ipi.reset();
    if (!deriva) {
        auto icms = c.prepare(QStringLiteral("SELECT codigo_tipo_tributacao, substituicao_tributaria"
                                             " FROM korva_fis.situacao_tributaria WHERE codigo_situacao_tributaria = :1"));
        icms->bind(0, texto("CODIGO_SITUACAO_TRIBUTARIA"));
        icms->execute();
        deriva = !icms->next() || icms->asDouble(0) == 1 || icms->asDouble(1) == 1;
    }
    if (!deriva) {
        auto pis = c.prepare(QStringLiteral("SELECT codigo_tipo_tributacao, tributado_aliquota_zero"
                                            " FROM korva_fis.situacao_tributaria_pis_cofins"
                                            " WHERE codigo_situacao_pis_cofins = :1"));
        pis->bind(0, texto("SITUACAO_TRIBUTARIA_PIS"));
        pis->execute();
        deriva = !pis->next() || (pis->asDouble(0) == 1 && pis->asDouble(1) != 1);
    }
    if (!deriva)
        return;
    Editor.setSolicita_boletim_ocorrencia(0);
    // The unit cost changes no value the invoice's totals and tax rows are made of: the first
    // item written recalculates the invoice, as an item written by hand does, and the others
    // once after the last (the invoice's tax rows are rebuilt from all its items, so a
    // recalculation per item made the run grow with the square of the items).
    struct Adiamento {
        ItensNotaEntrada& itens;
        ~Adiamento() { itens.m_recalculoAdiado = itens.m_recalculoPendente = false; }
    } adiamento{*this};
    // The rows are refreshed on the data: the item editor's controls and the items grid show
    // them once, after the last (nothing the refresh reads comes from a control; redrawing
    // every bound control for every field written cost more than the refresh itself).
    q.disableControls();
    m_emRenovacao = true;
    struct ControlesDaRenovacao {
        ItensNotaEntrada& aba;
        db::Dataset& itens;
        bool concluida = false;
        ~ControlesDaRenovacao()
        {
            itens.enableControls();
            aba.m_emRenovacao = false;
            // A refresh cut short still shows its last item; its failure is what the caller hears.
            if (!concluida) {
                try {
                    aba.ExecutaFimDaRenovacao();
                } catch (...) {
                }
            }
        }
    } controles{*this, q};
    const MemoriaCadeiaComplementos cadeia;
    const RenovacaoDeItens renovacao;
    {
        // What the checks read of every item's material (its stock quantity, its warehouse),
        // read for all the items at once before the first.
        std::vector<std::vector<QVariant>> quantidades, almoxarifados, creditos;
        const double empresa = numero(*Editor.Cabecalho(), "CODIGO_EMPRESA");
        for (q.first(); !q.eof(); q.next()) {
            quantidades.push_back(ChecagemItemEntrada::ValoresQuantidadeConvertida(q));
            almoxarifados.push_back({numero(q, "CODIGO_MATERIAL"), numero(q, "CODIGO_ALMOXARIFADO"), empresa});
            if (numero(q, "CREDITA_PIS") == 1 || numero(q, "CREDITA_COFINS") == 1)
                creditos.push_back({numero(q, "CODIGO_MATERIAL")});
        }
        antecipaLinhasDeReferencia(TributacaoItem::SqlCreditoPresumido(), creditos);
        antecipaLinhasDeReferencia(ChecagemItemEntrada::SqlQuantidadeConvertida(), quantidades);
        antecipaLinhasDeReferencia(SqlValidaAlmoxarifado(), almoxarifados);
    }
    q.first();
    bool primeiro = true;
    while (!q.eof()) {
        // An item an own post would not write stays pending, as it would have: the items
        // before it are written first.
        if (m_recalculoAdiado && !ItemEscritoAoGravar())
            EscreveItensAdiados();
        q.edit();
        try {
            Valor_Unitario();
            q.post();
        } catch (...) {
            // The refused item keeps its stored values; the caller hears of the failure.
            if (q.isEditing())
                q.cancel();
            // The items refreshed before it are written and still recalculate the invoice;
            // the refusal is what the caller hears.
            if (m_recalculoPendente) {
                m_recalculoAdiado = false;
                try {
                    EscreveItensAdiados();
                    RecalculaNotaDoItem();
                } catch (...) {
                }
            }
            throw;
        }
        if (primeiro) {
            primeiro = false;
            m_recalculoAdiado = true;
        }
        q.next();
    }
    if (m_recalculoPendente) {
        m_recalculoAdiado = false;
        EscreveItensAdiados();
        RecalculaNotaDoItem();
    }
    controles.concluida = true;
    m_emRenovacao = false;
    ExecutaFimDaRenovacao();
}

void ItensNotaEntrada::ExecutaFimDaRenovacao()
{
    std::vector<std::function<void()>> passos;
    passos.swap(m_aoFimDaRenovacao);
    for (const auto& passo : passos)
        passo();
}
