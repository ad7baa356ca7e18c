/*
 * Edits one layout row of the list and the JSON report template stored with it. LigaLista must
 * come first: the description field, the duplicate check and the template methods all work on the
 * list's current row. B_AbrirArquivoClick saves a pending row, loads the template and opens the
 * text window, which calls back into this class to preview, save and answer the close. Templates
 * are read and written by queries of their own that find the row by its description, not through
 * the list's dataset. The preview queries and pipelines belong to this form, and the reports it
 * hands out point to them.
 */
#include "printing/U_LayoutNotaFiscalDetalhe.h"

#include "printing/ConsultasFormularioNota.h"

#include "shell/U_Preview.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Pipeline.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/NumEdit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;
using namespace platform::report;

struct TF_LayoutNotaFiscalDetalhe::Private {
    ui::DBText* DBText1 = nullptr;
    ui::DBEdit* DBEditDescricao = nullptr;
    ui::SpeedButton* B_AbrirArquivo = nullptr;
    // Borrowed from the list and null until LigaLista is called.
    db::DataSource* lista = nullptr;
    db::Query Q_NotaFiscal;
    db::Query Q_ItemNota;
    db::Query Q_Imprime_Comprovante_Retencao;
    // The pipelines are kept here because a report receives them as raw pointers. They are
    // declared after the queries they are built on, so they are destroyed before them.
    std::unique_ptr<Pipeline> ppNotaFiscal;
    std::unique_ptr<Pipeline> ppItemNota;
    std::unique_ptr<Pipeline> ppComprovanteRetencao;

    // Gives the list's current row to the methods that need it, and throws when no list or dataset
    // is linked, so callers need no null test.
    db::Dataset& linha() const
    {
        if (!lista || !lista->dataset())
            throw db::Error(QStringLiteral("O layout não está ligado à lista."));
        return *lista->dataset();
    }
};

namespace {

// The text editor of a template, with its preview on an invoice.
class GeradorRelatorios : public ui::Form {
public:
    GeradorRelatorios(TF_LayoutNotaFiscalDetalhe& editor, const QByteArray& modelo)
        : ui::Form(&editor, QStringLiteral("F_GeradorRelatorios")), m_editor(editor)
    {
        setCaption(QStringLiteral("Gerador de Relatórios"));
        auto* raiz = new QVBoxLayout(this);
        auto* barra = new QHBoxLayout;
        barra->addWidget(new ui::Label(this, QStringLiteral("lbNota"), QStringLiteral("Nota fiscal (id)")));
        m_nota = new ui::Edit(this, QStringLiteral("E_NotaFiscal"));
        m_nota->setMaximumWidth(120);
        barra->addWidget(m_nota);
        barra->addWidget(new ui::Label(this, QStringLiteral("lbComprovante"), QStringLiteral("Comprovante de retenção (id)")));
        m_comprovante = new ui::Edit(this, QStringLiteral("E_Comprovante"));
        m_comprovante->setMaximumWidth(120);
        barra->addWidget(m_comprovante);
        auto* visualizar = new ui::Button(this, QStringLiteral("B_Visualizar"), QStringLiteral("&Visualizar"));
        auto* salvar = new ui::Button(this, QStringLiteral("B_Salvar"), QStringLiteral("&Salvar"));
        auto* fechar = new ui::Button(this, QStringLiteral("B_Fechar"), QStringLiteral("&Fechar"));
        barra->addStretch(1);
        barra->addWidget(visualizar);
        barra->addWidget(salvar);
        barra->addWidget(fechar);
        raiz->addLayout(barra);
        m_texto = new ui::Memo(this, QStringLiteral("M_Modelo"));
        QFont f = m_texto->font();
        f.setFamily(QStringLiteral("monospace"));
        m_texto->setFont(f);
        m_texto->setPlainText(QString::fromUtf8(modelo));
        // From here on the modified flag means typed since the load or the last save;
        // DesignerClose gets it to decide whether to ask.
        m_texto->document()->setModified(false);
        raiz->addWidget(m_texto, 1);
        connect(visualizar, &QPushButton::clicked, this, [this] { ui::firewall([&] { visualiza(); }); });
        connect(salvar, &QPushButton::clicked, this, [this] {
            ui::firewall([&] {
                // The flag is cleared after SalvaModelo returns. If the template is refused, the
                // exception skips that step and the text still counts as modified.
                m_editor.SalvaModelo(m_texto->toPlainText().toUtf8());
                m_texto->document()->setModified(false);
            });
        });
        connect(fechar, &QPushButton::clicked, this, [this] { closeForm(); });
        OnCloseQuery = [this](bool& podeFechar) {
            // DesignerClose's answer becomes podeFechar, so a Cancel there (false) keeps this
            // window open with its text.
            ui::firewall([&] { podeFechar = m_editor.DesignerClose(m_texto->toPlainText().toUtf8(), m_texto->document()->isModified()); });
        };
        resize(900, 700);
    }

private:
    // The id typed in `campo` (0 when empty); a text that is no number keeps the focus there.
    static double idDigitado(ui::Edit* campo, const QString& oQue)
    {
        const QString texto = campo->text().trimmed();
        if (texto.isEmpty())
            return 0;
        bool ok = false;
        const double id = texto.toDouble(&ok);
        if (!ok) {
            campo->setFocus();
            throw db::Error(QStringLiteral("O id %1 \"%2\" não é um número.").arg(oQue, campo->text()));
        }
        return id;
    }

    void visualiza()
    {
        // Both ids are read before the template is parsed, so a mistyped id is reported first and
        // leaves the previous preview's queries untouched.
        const double nota = idDigitado(m_nota, QStringLiteral("da nota fiscal"));
        const double comprovante = idDigitado(m_comprovante, QStringLiteral("do comprovante de retenção"));
        // The preview uses the text on screen, saved or not. The report is declared before the
        // preview window, so it outlives the window that shows it.
        auto relatorio = m_editor.PreparaVisualizacao(m_texto->toPlainText().toUtf8(), nota, comprovante);
        TF_Preview preview(this);
        preview.Execute(*relatorio);
    }

    TF_LayoutNotaFiscalDetalhe& m_editor;
    ui::Edit* m_nota;
    ui::Edit* m_comprovante;
    ui::Memo* m_texto;
};

} // namespace

TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(QWidget* owner)
    : TF_DetailGrid5(owner, QStringLiteral("F_LayoutNotaFiscalDetalhe")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Layout Nota Fiscal"));
    d->Q_NotaFiscal.setSql(impressao::SqlNotaFiscalFormulario());
    d->Q_ItemNota.setSql(impressao::SqlItemNotaFormulario());
    d->Q_Imprime_Comprovante_Retencao.setSql(impressao::SqlComprovanteRetencaoFormulario());
    // The cast is unchecked: Cliente() must have a QBoxLayout, since addLayout and addWidget are
    // called through this pointer.
    auto* raiz = static_cast<QBoxLayout*>(Cliente()->layout());
    auto* linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(new ui::Label(Cliente(), QStringLiteral("Label1"), QStringLiteral("Código")));
    d->DBText1 = new ui::DBText(Cliente(), QStringLiteral("DBText1"));
    linhaCodigo->addWidget(d->DBText1, 1);
    raiz->addLayout(linhaCodigo);
    auto* linhaDescricao = new QHBoxLayout;
    linhaDescricao->addWidget(new ui::Label(Cliente(), QStringLiteral("Label2"), QStringLiteral("Descrição")));
    d->DBEditDescricao = new ui::DBEdit(Cliente(), QStringLiteral("DBEditDescricao"));
    linhaDescricao->addWidget(d->DBEditDescricao, 1);
    raiz->addLayout(linhaDescricao);
    auto* grupo = new ui::GroupBox(Cliente(), QStringLiteral("GroupBox1"), QStringLiteral("Layout"));
    auto* g = new QHBoxLayout(grupo);
    d->B_AbrirArquivo = new ui::SpeedButton(grupo, QStringLiteral("B_AbrirArquivo"), QStringLiteral("A&brir Arquivo"));
    g->addWidget(d->B_AbrirArquivo);
    g->addStretch(1);
    raiz->addWidget(grupo);
    connect(d->B_AbrirArquivo, &QToolButton::clicked, this, [this] { ui::firewall([&] { B_AbrirArquivoClick(); }); });
    abreGerador = [](TF_LayoutNotaFiscalDetalhe& editor, const QByteArray& modelo) {
        // The window is a local object, destroyed as soon as showModal returns, so its text does
        // not outlast this call.
        GeradorRelatorios gerador(editor, modelo);
        gerador.showModal();
    };
    setFirstTabField(d->DBEditDescricao);
    finishCreate();
}

TF_LayoutNotaFiscalDetalhe::~TF_LayoutNotaFiscalDetalhe()
{
    runDestroy();
}

void TF_LayoutNotaFiscalDetalhe::LigaLista(db::DataSource* DS_MainTable)
{
    d->lista = DS_MainTable;
    d->DBText1->setDataSource(DS_MainTable);
    d->DBText1->setDataField(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"));
    d->DBEditDescricao->setDataSource(DS_MainTable);
    d->DBEditDescricao->setDataField(QStringLiteral("DESCRICAO"));
    // The check is set on the list's own query, so it runs for posts of that dataset wherever they
    // start, and it replaces an earlier beforePost. The lambda captures nothing and so does not
    // depend on this window. With a null source or a dataset that is not a db::Query, no check is
    // set.
    if (auto* q = dynamic_cast<db::Query*>(DS_MainTable ? DS_MainTable->dataset() : nullptr)) {
        q->beforePost = [](db::Dataset& linha) {
            const QString descricao = linha.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed();
            db::Query outro;
            outro.setSql(QStringLiteral("SELECT COUNT(*) FROM KORVA_FIS.LAYOUT_NOTA_FISCAL"
                                        " WHERE DESCRICAO = :DESCRICAO AND ID_LAYOUT_NOTA_FISCAL <> :ID"));
            outro.paramByName(QStringLiteral("DESCRICAO")).setAsString(descricao);
            // The row's own id is excluded, so saving layout 7 under its unchanged description
            // counts 0 and passes. If layout 9 already has that description, the count is 1 and
            // the exception refuses the save.
            outro.paramByName(QStringLiteral("ID")).setAsFloat(linha.fieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).asFloat());
            outro.open();
            if (outro.field(0).asInteger() > 0)
                throw db::Error(QStringLiteral("Já existe um layout com a descrição \"%1\"!").arg(descricao));
        };
    }
}

void TF_LayoutNotaFiscalDetalhe::GravaLayout()
{
    Grava();
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick()
{
    db::Dataset& linha = d->linha();
    // A pending row is saved first because SalvaModelo only updates: a new row must already be in
    // the table for its template to be stored. The row then goes back into edit, so the user can
    // go on changing it.
    if (MainTable() && (linha.state() == db::DatasetState::Edit || linha.state() == db::DatasetState::Insert)) {
        GravaLayout();
        linha.edit();
    }
    // LoadReport and SalvaModelo find the row by its description, so the template editor is not
    // opened without one.
    if (linha.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
        db::abort();
    }
    const QByteArray modelo = LoadReport();
    abreGerador(*this, modelo);
}

QByteArray TF_LayoutNotaFiscalDetalhe::LoadReport()
{
    // Reads the table afresh instead of the list's dataset, because SalvaModelo writes past that
    // dataset and its copy of LAYOUT may be old.
    db::Query q;
    q.setSql(QStringLiteral("SELECT LAYOUT FROM KORVA_FIS.LAYOUT_NOTA_FISCAL WHERE DESCRICAO = :NOME"));
    q.paramByName(QStringLiteral("NOME")).setAsString(d->linha().fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed());
    q.open();
    // A missing row and a NULL template both give an empty array, and the editor then opens blank.
    return q.eof() || q.field(0).isNull() ? QByteArray() : q.field(0).asBytes();
}

void TF_LayoutNotaFiscalDetalhe::SalvaModelo(const QByteArray& json)
{
    loadTemplate(json);   // a template the report layer cannot read is refused here, with its place
    db::Query grava;
    grava.setSql(QStringLiteral("UPDATE KORVA_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT WHERE DESCRICAO = :NOME"));
    // The bytes are stored just as they were typed; the template parsed above serves only as a
    // check and is dropped.
    grava.paramByName(QStringLiteral("LAYOUT")).setAsBlob(json);
    grava.paramByName(QStringLiteral("NOME")).setAsString(d->linha().fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed());
    // Opened on the query's own database and before execSQL, so that the update falls inside it.
    db::TransactionIfNone tx(grava.resolveDatabase());
    grava.execSQL();
    // Exactly one row must change. 0 means no saved row has this description, for instance when it
    // was edited but not yet saved; more than 1 means several share it. Either way the exception
    // comes before the commit.
    if (grava.rowsAffected() != 1)
        throw db::Error(QStringLiteral("O layout \"%1\" não está gravado: grave-o antes do modelo.")
                            .arg(d->linha().fieldByName(QStringLiteral("DESCRICAO")).asString()));
    tx.commit();
}

std::unique_ptr<Report> TF_LayoutNotaFiscalDetalhe::PreparaVisualizacao(const QByteArray& json, double idNotaFiscal,
                                                                        double idComprovante)
{
    // Parsed before anything else, so an unreadable template throws while the previous preview's
    // queries and pipelines are still in place.
    auto relatorio = std::make_unique<Report>(loadTemplate(json));
    // All three are closed even when an id is 0, so no query stays open on the invoice or receipt
    // of an earlier preview.
    d->Q_NotaFiscal.close();
    d->Q_ItemNota.close();
    d->Q_Imprime_Comprovante_Retencao.close();
    if (idComprovante > 0) {
        d->Q_Imprime_Comprovante_Retencao.paramByName(QStringLiteral("ID_RELACIONAMENTO_RETENCAO_IVA")).setAsFloat(idComprovante);
        d->Q_Imprime_Comprovante_Retencao.open();
        d->ppComprovanteRetencao = std::make_unique<DatasetPipeline>(d->Q_Imprime_Comprovante_Retencao);
    } else
        d->ppComprovanteRetencao = std::make_unique<MemoryPipeline>();
    // With invoice 1520 and receipt 0, both invoice queries open with id_nota_fiscal = 1520 and
    // the receipt gets an empty MemoryPipeline. Assigning the new pipelines frees the old ones, so
    // a report from an earlier call must no longer be used.
    if (idNotaFiscal > 0) {
        d->Q_NotaFiscal.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(idNotaFiscal);
        d->Q_NotaFiscal.open();
        d->Q_ItemNota.paramByName(QStringLiteral("id_nota_fiscal")).setAsFloat(idNotaFiscal);
        d->Q_ItemNota.open();
        d->ppNotaFiscal = std::make_unique<DatasetPipeline>(d->Q_NotaFiscal);
        d->ppItemNota = std::make_unique<DatasetPipeline>(d->Q_ItemNota);
    } else {
        d->ppNotaFiscal = std::make_unique<MemoryPipeline>();
        d->ppItemNota = std::make_unique<MemoryPipeline>();
    }
    // All three names are set on each call, with or without data. The report gets plain pointers,
    // so it must not outlive this form.
    relatorio->setPipeline(impressao::PipelineNotaFiscal, d->ppNotaFiscal.get());
    relatorio->setPipeline(impressao::PipelineItemNota, d->ppItemNota.get());
    relatorio->setPipeline(impressao::PipelineComprovanteRetencao, d->ppComprovanteRetencao.get());
    return relatorio;
}

bool TF_LayoutNotaFiscalDetalhe::DesignerClose(const QByteArray& texto, bool modificado)
{
    if (!modificado)
        return true;
    switch (ui::dialogs().confirm(QStringLiteral("Deseja salvar as alterações?"), ui::Buttons::YesNoCancel)) {
    case ui::ModalResult::Yes:
        SalvaModelo(texto);
        return true;
    case ui::ModalResult::No:
        return true;
    // Any answer other than Yes or No counts as Cancel, so the text is not dropped without a clear
    // choice.
    default:
        return false;
    }
}
