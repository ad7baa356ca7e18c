/*
 * Lets the user choose a document model, fill in the parameters it asks for, and preview or print
 * the result. Leaving the model field rebuilds the controls in gbParametros; a run reads the model
 * again, collects the control values by upper-cased name and hands them to the model's queries.
 * Models of type R go through the report engine, the others become word processor documents. List
 * lines are written by gravaListas inside an EscopoChaves that must be alive while the queries
 * open. The window-less entry points fill the same controls and end in the same executa.
 */
#include "printing/documentos/U_ImprimeDocumento.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "printing/documentos/CamposParametro.h"
#include "printing/documentos/ImpressaoTexto.h"
#include "printing/documentos/ModeloDocumento.h"
#include "printing/documentos/ProcessadorTexto.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <optional>

namespace ui = platform::ui;
namespace db = platform::db;
using namespace documentos;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
const QString kAviso = QStringLiteral(".:: Aviso ::.");
// Starting heights of the window and the group with no parameters; LimpaParametros returns to them
// and CriaParametros grows from them.
constexpr int kAlturaJanela = 145;
constexpr int kAlturaGrupo = 25;

} // namespace

// Holds the widgets and the state of the current model. The controls in the group are not kept in
// a list: they are found again by object name, which is the parameter name, with the prefixes lbl,
// psq and lblPsq for its caption, search button and description.
struct TF_ImprimeDocumento::Private {
    CampoTexto* edtDocumento = nullptr;
    ui::SpeedButton* btnDocumento = nullptr;
    ui::Label* lblDocumento = nullptr;
    GrupoParametros* gbParametros = nullptr;
    QString NovoDocumento;
    // The model text last acted upon. edtDocumentoExit compares with it to tell a real change from
    // a mere pass through the field, and the parameter lookups take the model number from it.
    QString AntigoDocumento;
    QString DiretorioTemp;
    // Receives bare pointers to the pipelines owned by consultas, so those queries have to live
    // until the report has run.
    std::unique_ptr<platform::report::Report> CurrentReport;
    ConsultasModelo consultas{ConsultasModelo::Estilo::Documento};
    // The model row of the latest run, read by executa; the methods it calls dereference it
    // without testing.
    std::optional<LinhaModelo> Q_Reports;
    // Paths of the latest word processor run, kept for documentosGerados until another model is
    // chosen, a new run starts or the form closes.
    QStringList documentos;

    // Text that is not a number gives 0.
    double modeloAtual() const { return AntigoDocumento.trimmed().toDouble(); }
    QWidget* controle(const QString& nome) const
    {
        return gbParametros->findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly);
    }
    ui::SpeedButton* botaoPesquisa(const QString& nome) const
    {
        return gbParametros->findChild<ui::SpeedButton*>(QStringLiteral("psq") + nome, Qt::FindDirectChildrenOnly);
    }
    // Loads the chosen model into a new report, creates its queries with their pipelines and
    // gives them the group's values; false (the error already shown) when the model cannot be read.
    bool preparaRelatorio(std::vector<ListaControle>& listas)
    {
        consultas.libera();
        try {
            CurrentReport = std::make_unique<platform::report::Report>(platform::report::loadTemplate(Q_Reports->modelo));
        } catch (const platform::report::Error& e) {
            ui::dialogs().error(e.message(), kAdvertencia);
            return false;
        }
        consultas.cria(Q_Reports->id, true);
        // Each pipeline is attached under its query's name, which is how the template's data
        // references find it, so this must come before the report runs.
        for (ConsultaModelo& c : consultas.consultas())
            CurrentReport->setPipeline(c.nome, c.pp.get());
        consultas.atribui(valores(&listas));
        return true;
    }
    // The values of the group's controls and the lines of its lists.
    std::map<QString, ValorControle> valores(std::vector<ListaControle>* listas = nullptr) const
    {
        // Keys are upper-cased so that lookups ignore case; whoever searches this map has to
        // upper-case the name too. Labels, buttons and other widgets are left out.
        std::map<QString, ValorControle> r;
        for (QWidget* w : ui::childControls(gbParametros)) {
            ValorControle v;
            if (auto* t = dynamic_cast<CampoTexto*>(w)) {
                v.texto = t->text();
            } else if (auto* dt = dynamic_cast<ui::DateEdit*>(w)) {
                v.ehData = true;
                // A date control that cannot give a date counts as empty, not as an error.
                try {
                    v.data = dt->date();
                } catch (...) {
                    v.data = QDate();
                }
                v.texto = v.data.isValid() ? v.data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            } else if (auto* m = dynamic_cast<CampoLista*>(w)) {
                v.texto = m->toPlainText();
                if (listas) {
                    QStringList linhas = m->toPlainText().split(u'\n');
                    // Carriage returns go first, so that a line holding nothing else counts as
                    // empty in the trimming below.
                    for (QString& l : linhas)
                        l.remove(u'\r');
                    // Only empty lines at the end are dropped. With A, an empty line, B and two
                    // empty lines, the result is A, an empty line and B.
                    while (!linhas.isEmpty() && linhas.last().isEmpty())
                        linhas.removeLast();
                    // The control's tag, set to the parameter's order when it was created,
                    // identifies the list these lines belong to.
                    listas->push_back({ui::tag(m), linhas});
                }
            } else {
                continue;
            }
            r[w->objectName().toUpper()] = v;
        }
        return r;
    }
};

TF_ImprimeDocumento::TF_ImprimeDocumento(QWidget* owner)
    : TF_Print_Form5(owner, QStringLiteral("F_ImprimeDocumento")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Impressão de Documentos"));
    // The base's client area has its column layout already.
    auto* layout = static_cast<QVBoxLayout*>(Cliente()->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    auto* topo = new ui::Panel(Cliente(), QStringLiteral("pnlDocumento"));
    topo->setFixedHeight(30);
    layout->addWidget(topo);
    auto* rotulo = new ui::Label(topo, QStringLiteral("lblModelo"), QStringLiteral("Documento:"));
    rotulo->setGeometry(2, 6, 100, 17);
    rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->edtDocumento = new CampoTexto(topo, QStringLiteral("edtDocumento"));
    d->edtDocumento->setGeometry(104, 3, 80, 21);
    d->btnDocumento = new ui::SpeedButton(topo, QStringLiteral("btnDocumento"), QStringLiteral("..."));
    d->btnDocumento->setGeometry(186, 3, 23, 22);
    d->lblDocumento = new ui::Label(topo, QStringLiteral("lblDocumento"), QStringLiteral("<Nenhum>"));
    d->lblDocumento->setGeometry(214, 6, 400, 17);
    d->lblDocumento->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    d->gbParametros = new GrupoParametros(Cliente(), QStringLiteral("gbParametros"), QStringLiteral("Parâmetros"));
    d->gbParametros->setFixedHeight(kAlturaGrupo);
    // The group accepts the Tab key only to pass the focus on: its OnEnter moves straight to the
    // next control.
    d->gbParametros->setFocusPolicy(Qt::TabFocus);
    layout->addStretch(1);
    layout->addWidget(d->gbParametros);
    resize(640, kAlturaJanela);
    ligaEventos();
    finishCreate();
    d->DiretorioTemp = diretorioTemporario();
}

TF_ImprimeDocumento::~TF_ImprimeDocumento()
{
    d->consultas.libera();
}

void TF_ImprimeDocumento::ligaEventos()
{
    AoClicar(d->btnDocumento, this, [this] { btnDocumentoClick(); });
    // Tab and Enter load the model at once. The OnExit that follows when the focus moves finds the
    // text unchanged and does nothing, so the parameters are built once.
    d->edtDocumento->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)
            edtDocumentoExit();
    };
    d->edtDocumento->OnEnter = [this] { edtDocumentoEnter(); };
    d->edtDocumento->OnExit = [this] { edtDocumentoExit(); };
    d->edtDocumento->OnChange = [this] { edtDocumentoChange(); };
    d->gbParametros->OnEnter = [this] { gbParametrosEnter(); };
    OnClose = [this](ui::CloseAction&) { FormClose(); };
    // The base form's preview and print actions both arrive here; executa tells them apart by the
    // sender.
    EventoImprimeFilho = [this](QObject* s) { B_VisualizaClick(s); };
}

QStringList TF_ImprimeDocumento::documentosGerados() const { return d->documentos; }

void TF_ImprimeDocumento::btnDocumentoClick()
{
    ui::focusControl(d->edtDocumento);
    if (!F_PesquisaGlobal5)
        return;
    // The choice is limited by filtroGrupoUsuario, which supplies the whole condition after WHERE.
    const QVariant v = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT M.ID_MODELO_DOCUMENTO \"Código\", M.DESCRICAO \"Descrição\""
                       " FROM korva.modelo_documento M WHERE ")
            + filtroGrupoUsuario(QStringLiteral("M")),
        1, 1, 2, pgStyle::pgWordSearch);
    if (!v.isValid() || v.isNull())
        return;
    // The exit handler is called directly because the focus stays in the field; without it the new
    // number would show but its parameters would not be built.
    d->edtDocumento->setText(platform::db::valueToString(v));
    edtDocumentoExit();
}

void TF_ImprimeDocumento::edtDocumentoChange() { d->NovoDocumento = d->edtDocumento->text(); }

void TF_ImprimeDocumento::edtDocumentoEnter() { d->NovoDocumento.clear(); }

void TF_ImprimeDocumento::edtDocumentoExit()
{
    d->NovoDocumento = d->edtDocumento->text();
    // Passing through the field without changing it must keep the values already typed into the
    // parameters.
    if (d->NovoDocumento == d->AntigoDocumento)
        return;
    // From here on everything tied to the previous model is dropped: its queries, its generated
    // paths, its controls and its description.
    d->consultas.libera();
    d->documentos.clear();
    // Stored before the lookup for two reasons: CriaParametros takes the model number from it, and
    // leaving the field again with the same unknown number does not repeat the warning.
    d->AntigoDocumento = d->NovoDocumento;
    LimpaParametros();
    d->lblDocumento->setText(QStringLiteral("<Nenhum>"));
    const QString numero = d->NovoDocumento.trimmed();
    if (numero.isEmpty())
        return;
    // Text that is not a number skips the database lookup and ends in the same message as an
    // unknown model.
    bool ehNumero = false;
    numero.toDouble(&ehNumero);
    const QVariant descricao = ehNumero ? descricaoModelo(numero) : QVariant();
    if (!descricao.isValid() || descricao.isNull()) {
        ui::dialogs().warning(QStringLiteral("Atenção! Documento não localizado. Por favor verifique."), kAdvertencia);
        // Aborting stops the caller as well, so a window-less print of an unknown model does not
        // go on to run.
        db::abort();
    }
    d->lblDocumento->setText(descricao.toString());
    CriaParametros();
}

void TF_ImprimeDocumento::gbParametrosEnter() { moveToNextControl(); }

void TF_ImprimeDocumento::LimpaParametros()
{
    for (QWidget* w : ui::childControls(d->gbParametros))
        delete w;
    // The heights go back to their starting values because CriaParametros adds to the current
    // ones; otherwise each change of model would leave the window taller.
    d->gbParametros->setFixedHeight(kAlturaGrupo);
    resize(width(), kAlturaJanela);
}

void TF_ImprimeDocumento::CriaParametros()
{
    const std::vector<ParametroModelo> parametros = parametrosModelo(d->modeloAtual());
    if (parametros.empty())
        return;
    const int limite = ui::Form::screenArea(this).height() - 70;
    // The group grows for each row, but the window stops growing once it would pass the screen
    // height less 70 pixels.
    auto cresce = [&](int pixels) {
        d->gbParametros->setFixedHeight(d->gbParametros->height() + pixels);
        if (height() + pixels <= limite)
            resize(width(), height() + pixels);
    };
    // Top of the current row. For a text, a list and a text, the controls start at 25, 50 and 100,
    // since the list takes a second step of 25, and the group ends 25 + 25 + 25 + 28 + 25 = 128
    // pixels high.
    int topo = 0;
    for (const ParametroModelo& p : parametros) {
        topo += 25;
        cresce(25);
        auto* rotulo = new ui::Label(d->gbParametros, QStringLiteral("lbl") + p.nome, p.label);
        rotulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rotulo->setGeometry(2, topo + 3, 100, 17);
        // Widgets added to a parent that is already visible stay hidden until shown, hence the
        // show calls in this loop.
        rotulo->show();
        const TipoControle tipo = tipoControle(p.tipo);
        QWidget* controle = nullptr;
        switch (tipo) {
        case TipoControle::Texto: {
            auto* e = new CampoTexto(d->gbParametros, p.nome);
            e->setText(p.valorDefault.toString());
            e->setGeometry(104, topo, p.tamanho, 21);
            controle = e;
            break;
        }
        case TipoControle::Data: {
            auto* e = new ui::DateEdit(d->gbParametros, p.nome);
            e->setDate(QDate::currentDate());
            // The configured width is only a minimum wish here: a date control never gets narrower
            // than it needs to show its text.
            e->setGeometry(104, topo, std::max(p.tamanho, e->fittingWidth()), 21);
            controle = e;
            break;
        }
        case TipoControle::Lista: {
            auto* m = new CampoLista(d->gbParametros, p.nome);
            m->setToolTip(QStringLiteral("Pressione Ctrl+ENTER para adicionar itens"));
            m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            m->setGeometry(104, topo, p.tamanho, 50);
            const QString nome = p.nome;
            m->OnKeyDown = [this, nome](int& key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_F3) {
                    // The button is looked up when the key is pressed, since it is created after
                    // this handler and only for parameters that have a search.
                    if (ui::SpeedButton* b = d->botaoPesquisa(nome))
                        b->click();
                    key = 0;
                }
            };
            controle = m;
            topo += 25;
            cresce(28);
            break;
        }
        case TipoControle::Nenhum:
            break;
        }
        if (controle) {
            // The order number doubles as the list's identity when valores collects the lines for
            // gravaListas.
            ui::setTag(controle, p.ordem);
            controle->show();
        }
        if (!p.pesquisaDescricao)
            continue;
        const QString nome = p.nome;
        auto* botao = new ui::SpeedButton(d->gbParametros, QStringLiteral("psq") + p.nome, QStringLiteral("..."));
        botao->setAutoRaise(true);
        // For a list, topo has already moved down by 25, which puts the button beside the lower
        // half of the box.
        botao->setGeometry(104 + p.tamanho + 2, topo, 23, 22);
        ui::setTag(botao, p.ordem);
        botao->show();
        // A list collects several values, so it gets its own search and no description label,
        // which could describe just one.
        if (tipo == TipoControle::Lista) {
            AoClicar(botao, this, [this, nome] { PesquisaListaValoresClick(nome); });
            continue;
        }
        auto* descricao = new ui::Label(d->gbParametros, QStringLiteral("lblPsq") + p.nome);
        descricao->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
        descricao->setGeometry(104 + p.tamanho + 27, topo + 3, 300, 17);
        ui::setTag(descricao, p.ordem);
        descricao->show();
        AoClicar(botao, this, [this, nome] { PesquisaParametroClick(nome); });
        // The search key and the description follow the parameter's own control.
        auto f3 = [this, nome](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F3) {
                if (ui::SpeedButton* b = d->botaoPesquisa(nome))
                    b->click();
                key = 0;
            }
        };
        // A parameter with no control leaves this pointer null; both casts then fail and no
        // handler is attached.
        if (auto* t = dynamic_cast<CampoTexto*>(controle)) {
            t->OnExit = [this, nome] { ParametroPesquisaExit(nome); };
            t->OnKeyDown = f3;
        } else if (auto* dt = dynamic_cast<ui::DateEdit*>(controle)) {
            dt->OnExit = [this, nome] { ParametroPesquisaExit(nome); };
            dt->OnKeyDown = f3;
        }
    }
}

// Shows the description of the value typed into a searchable parameter. The parameter's own search
// statement is run first to learn the name of its first column, then wrapped in a query that keeps
// the row whose first column equals the typed text; the second column of that row is the
// description.
void TF_ImprimeDocumento::ParametroPesquisaExit(const QString& nome)
{
    auto* rotulo = d->gbParametros->findChild<ui::Label*>(QStringLiteral("lblPsq") + nome, Qt::FindDirectChildrenOnly);
    // Lists and parameters without a search have no description label, so there is nothing to
    // update.
    if (!rotulo)
        return;
    const std::map<QString, ValorControle> v = d->valores();
    auto it = v.find(nome.toUpper());
    const QString texto = it == v.end() ? QString() : it->second.texto;
    if (texto.trimmed().isEmpty()) {
        rotulo->clear();
        return;
    }
    const QString sql = comandoPesquisaParametro(d->modeloAtual(), nome);
    if (sql.trimmed().isEmpty()) {
        rotulo->clear();
        return;
    }
    db::Query pesquisa(sql);
    pesquisa.open();
    // A description needs a second column, and a search with no rows has nothing to match against.
    if (pesquisa.isEmpty() || pesquisa.fieldCount() < 2) {
        rotulo->clear();
        return;
    }
    const QString coluna = pesquisa.field(0).fieldName();
    pesquisa.close();
    QString nomeColuna = coluna;
    // Quotes inside a quoted SQL identifier must be doubled, or a column alias containing one
    // would end the name early.
    nomeColuna.replace(u'"', QStringLiteral("\"\""));
    // Both sides are compared as text: with a first column CODIGO and 12 typed, the condition is
    // TO_CHAR(X."CODIGO") = '12'. The line breaks around the statement keep a trailing line
    // comment in it from swallowing the closing bracket.
    db::Query busca(QStringLiteral("SELECT * FROM (\n") + sql + QStringLiteral("\n) X WHERE TO_CHAR(X.\"") + nomeColuna
                    + QStringLiteral("\") = :VALOR_DIGITADO"));
    busca.paramByName(QStringLiteral("VALOR_DIGITADO")).setAsString(texto);
    busca.open();
    // A value not found clears the label, so the description of an earlier value does not linger.
    rotulo->setText(busca.isEmpty() ? QString() : busca.field(1).asString());
}

void TF_ImprimeDocumento::PesquisaParametroClick(const QString& nome)
{
    QWidget* controle = d->controle(nome);
    const QString sql = comandoPesquisaParametro(d->modeloAtual(), nome);
    if (!controle || sql.trimmed().isEmpty() || !F_PesquisaGlobal5)
        return;
    const QVariant v = F_PesquisaGlobal5->Open(sql, 1, 1, 2, pgStyle::pgWordSearch);
    if (v.isValid() && !v.isNull()) {
        const QString texto = platform::db::valueToString(v);
        if (auto* t = dynamic_cast<CampoTexto*>(controle)) {
            t->setText(texto);
            // Setting the value from code is followed by an explicit exit call, so the description
            // matches the choice at once.
            ParametroPesquisaExit(nome);
        } else if (auto* dt = dynamic_cast<ui::DateEdit*>(controle)) {
            dt->setDate(v.toDateTime().date());
            ParametroPesquisaExit(nome);
        } else if (auto* m = dynamic_cast<CampoLista*>(controle)) {
            m->appendPlainText(texto);
        }
    }
    // The focus returns to the parameter whether or not a value was chosen.
    ui::focusControl(controle);
}

void TF_ImprimeDocumento::PesquisaListaValoresClick(const QString& nome)
{
    QWidget* controle = d->controle(nome);
    const QString sql = comandoPesquisaParametro(d->modeloAtual(), nome);
    if (!controle || sql.trimmed().isEmpty() || !F_PesquisaGlobal5)
        return;
    std::vector<ListaControle> listas;
    const std::map<QString, ValorControle> valores = d->valores(&listas);
    // The search runs on this connection's own list rows while the dialog is open.
    EscopoChaves escopo;
    gravaListas(listas);
    // The statement's placeholders that name another control take its current value; the
    // dialog binds them at each of its opens.
    db::Query nomes;
    nomes.setSql(sql);
    ParametrosPesquisa parametros;
    for (const db::Param& p : nomes.params()) {
        auto it = valores.find(p.name().toUpper());
        // A placeholder that names no control is not passed to the dialog.
        if (it == valores.end())
            continue;
        if (it->second.ehData)
            parametros.emplace_back(p.name(), it->second.data.isValid() ? QVariant(QDateTime(it->second.data, {})) : QVariant());
        else
            parametros.emplace_back(p.name(), it->second.texto);
    }
    const QVariant v = F_PesquisaGlobal5->Open(sql, parametros, 1, 2, 3, pgStyle::pgWordSearch);
    if (v.isValid() && !v.isNull()) {
        const QString texto = platform::db::valueToString(v);
        if (auto* m = dynamic_cast<CampoLista*>(controle)) {
            // Each search adds one line and keeps those already in the list.
            m->appendPlainText(texto);
        } else if (auto* t = dynamic_cast<CampoTexto*>(controle)) {
            t->setText(texto);
            ParametroPesquisaExit(nome);
        }
    }
    ui::focusControl(controle);
}

void TF_ImprimeDocumento::B_VisualizaClick(QObject* Sender) { executa(Sender); }

void TF_ImprimeDocumento::executa(QObject* Sender)
{
    const QString numero = d->edtDocumento->text().trimmed();
    if (numero.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Informe um modelo antes !!!"), kAdvertencia);
        return;
    }
    bool ehNumero = false;
    const double id = numero.toDouble(&ehNumero);
    // The model is read again on each run, so changes saved to it since the field was left take
    // effect.
    d->Q_Reports = ehNumero ? leModelo(id) : std::nullopt;
    if (!d->Q_Reports) {
        // An unreadable model row stops the run: nothing goes on into the word processor.
        ui::dialogs().error(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"), kAdvertencia);
        return;
    }
    // Releases the queries on every way out, an abort raised by a failing query included. The
    // report and the previews run inside this scope and may still use them.
    struct Libera {
        ConsultasModelo& c;
        ~Libera() { c.libera(); }
    } libera{d->consultas};
    const bool ehRelatorio = d->Q_Reports->tipo == u"R";
    // Only the preview button gives a preview; a different sender prints.
    const bool visualiza = Sender == B_Visualiza();
    if (ehRelatorio)
        visualiza ? VisualizaRelatorio() : ImprimeRelatorio();
    else
        documentoTexto(Sender, !visualiza);
}

namespace {

// Opens every data query of the run, the failure naming its query; a message shown stops.
void abreConsultasRelatorio(ConsultasModelo& c)
{
    for (ConsultaModelo& q : c.consultas()) {
        try {
            ConsultasModelo::abre(q);
        } catch (const db::Error& e) {
            ui::dialogs().error(e.message(), kAdvertencia);
            // The message has been shown already; the abort keeps the report from running with
            // some of its queries closed.
            db::abort();
        }
    }
}

} // namespace

void TF_ImprimeDocumento::VisualizaRelatorio()
{
    std::vector<ListaControle> listas;
    if (!d->preparaRelatorio(listas))
        return;
    {
        // The list rows are needed while the queries open, so the keys are taken and the lines
        // written first; the preview then works on queries that are already open.
        EscopoChaves escopo;
        gravaListas(listas);
        abreConsultasRelatorio(d->consultas);
    }
    TF_Preview preview(this);
    preview.Execute(*d->CurrentReport);
}

void TF_ImprimeDocumento::ImprimeRelatorio()
{
    std::vector<ListaControle> listas;
    if (!d->preparaRelatorio(listas))
        return;
    platform::report::Document documento;
    {
        EscopoChaves escopo;
        gravaListas(listas);
        abreConsultasRelatorio(d->consultas);
        // The report is run in full inside the scope, before the printer is asked for, so the list
        // rows are not held while the user is choosing.
        documento = d->CurrentReport->run();
    }
    const ui::DialogService::PrinterChoice impressora = ui::dialogs().printerWithCopies(QStringLiteral("Impressão de Documentos"));
    // Neither a printer nor a file means that nothing was chosen, and the finished document is
    // dropped.
    if (impressora.name.isEmpty() && impressora.outputFile.isEmpty())
        return;
    platform::report::PrintOptions o;
    o.printerName = impressora.name;
    o.outputFile = impressora.outputFile;   // the dialog's print to a PDF file
    o.copies = impressora.copies;
    o.jobName = d->Q_Reports->descricao;
    platform::report::print(documento, o);
}

void TF_ImprimeDocumento::documentoTexto(QObject* Sender, bool imprime)
{
    Q_UNUSED(Sender);
    d->documentos.clear();
    ProcessadorTexto& p = processadorTexto();
    // Printing needs the converter, since documents go to the printer as PDF; viewing needs a
    // desktop program to open them. Testing here avoids running the queries for nothing.
    if (imprime ? !p.podeConverter() : !p.podeAbrir()) {
        ui::dialogs().error(mensagemSemSoftware(), kAdvertencia);
        return;
    }
    d->consultas.libera();
    // No report reads these queries, so they are created with false where preparaRelatorio passes
    // true.
    d->consultas.cria(d->Q_Reports->id, false);
    std::vector<ListaControle> listas;
    // The values are assigned before the try block, while the list lines collected here are
    // written inside it, once the key scope exists.
    d->consultas.atribui(d->valores(&listas));
    QStringList documentos;
    try {
        EscopoChaves escopo;
        gravaListas(listas);
        documentos = geraDocumentos(*d->Q_Reports, d->consultas, d->DiretorioTemp, d->Q_Reports->nomeArquivo, true);
    } catch (const FalhaDocumento& e) {
        ui::dialogs().warning(e.mensagem(), kAdvertencia);
        return;
    } catch (const db::Error& e) {
        ui::dialogs().error(e.message(), kAdvertencia);
        return;
    }
    // Recorded before printing or opening, so the paths are available even if the user cancels the
    // printer dialog.
    d->documentos = documentos;
    if (documentos.isEmpty())
        return;
    QStringList falhas;
    // Many documents: a progress dialog whose "Cancelar" stops between two of them.
    QString cancelado;
    auto progresso = [&](ProgressoDocumentos::Acao acao) {
        return std::make_unique<ProgressoDocumentos>(this, QStringLiteral("Impressão de Documentos"), acao, int(documentos.size()));
    };
    if (imprime) {
        const ui::DialogService::PrinterChoice impressora =
            ui::dialogs().printerWithCopies(QStringLiteral("Impressão de Documentos"));
        if (!impressora.outputFile.isEmpty()) {
            // The dialog's print to a PDF file: the documents converted into that file.
            int feitos = 0;
            {
                // The inner block closes the progress dialog before the messages below appear.
                const auto andamento = progresso(ProgressoDocumentos::Acao::Pdf);
                falhas = salvaDocumentosPdf(documentos, impressora.outputFile, andamento.get());
                // Failures count as handled, so they are subtracted: five documents, cancelled
                // after three with one failure, give 3 - 1 = 2 saved.
                feitos = andamento->tratados() - int(falhas.size());
                if (andamento->cancelado())
                    cancelado = andamento->mensagemCancelado(int(falhas.size()));
            }
            if (!falhas.isEmpty())
                ui::dialogs().warning(mensagemFalhas(falhas, true), kAdvertencia);
            if (!cancelado.isEmpty())
                ui::dialogs().information(cancelado, kAviso);
            if (feitos > 0)
                ui::dialogs().information(QStringLiteral("Documento(s) salvo(s) em PDF: ") + impressora.outputFile, kAviso);
            return;
        }
        // No file and no printer: the dialog was left without a choice.
        if (impressora.name.isEmpty())
            return;
        const auto andamento = progresso(ProgressoDocumentos::Acao::Impressao);
        falhas = imprimeDocumentos(documentos, impressora.name, impressora.copies, andamento.get());
        if (andamento->cancelado())
            cancelado = andamento->mensagemCancelado(int(falhas.size()));
    } else {
        QStringList emPdf;
        {
            const auto andamento = progresso(ProgressoDocumentos::Acao::Visualizacao);
            falhas = abreDocumentos(documentos, &emPdf, andamento.get());
            if (andamento->cancelado())
                cancelado = andamento->mensagemCancelado(int(falhas.size()));
        }
        if (!emPdf.isEmpty())
            ui::dialogs().warning(mensagemEmPdf(emPdf), kAdvertencia);
    }
    if (!falhas.isEmpty())
        ui::dialogs().warning(mensagemFalhas(falhas, imprime), kAdvertencia);
    // A cancelled run says how many documents were done, never that it finished.
    if (!cancelado.isEmpty())
        ui::dialogs().information(cancelado, kAviso);
    else if (falhas.size() < documentos.size())
        ui::dialogs().information(QStringLiteral("Processo Concluído!"), kAviso);
}

// Runs a model without user input by filling the same controls the user would. The model's
// controls must exist before the values can be placed, so the model number is set and its exit
// handler called first.
void TF_ImprimeDocumento::semTela(double ID, const db::Params& Params, QObject* Sender, bool imprime)
{
    // Written in full without decimals, because the default format would turn 1234567 into
    // 1.23457e+06, which is a different number when read back.
    d->edtDocumento->setText(QString::number(ID, 'f', 0));
    edtDocumentoExit();
    for (const db::Param& p : Params) {
        QWidget* w = nullptr;
        // Names are compared ignoring case. Labels and buttons are passed over, so only a control
        // that can hold a value is taken.
        for (QWidget* c : ui::childControls(d->gbParametros))
            if (c->objectName().compare(p.name(), Qt::CaseInsensitive) == 0 && !qobject_cast<QLabel*>(c)
                && !qobject_cast<QAbstractButton*>(c))
                w = c;
        // A value with no matching control is ignored, so a caller may pass more than the model
        // asks for.
        if (!w)
            continue;
        if (auto* t = dynamic_cast<CampoTexto*>(w))
            t->setText(p.asString());
        else if (auto* dt = dynamic_cast<ui::DateEdit*>(w))
            dt->setDate(p.asDateTime().date());
        else if (auto* m = dynamic_cast<CampoLista*>(w))
            m->setPlainText(p.asString().split(QStringLiteral("\r\n")).join(u'\n'));
    }
    // The flag alone picks the button, and executa reads preview or print from it.
    QObject* botao = imprime ? static_cast<QObject*>(B_Imprime()) : static_cast<QObject*>(B_Visualiza());
    if (Sender && Sender != B_Visualiza() && Sender != B_Imprime())
        Sender = nullptr;
    Q_UNUSED(Sender);
    executa(botao);
}

void TF_ImprimeDocumento::VisualizaDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender)
{
    semTela(ID, Params, Sender, false);
}

void TF_ImprimeDocumento::ImprimeDocumentoSemTela(double ID, const db::Params& Params, QObject* Sender)
{
    semTela(ID, Params, Sender, true);
}

void TF_ImprimeDocumento::FormClose()
{
    // The form object can outlive its window, so the queries are released on closing without
    // waiting for the destructor.
    d->consultas.libera();
    d->documentos.clear();
}
