/*
 * Exports the stored XML of incoming invoices to disk, one file per access key, in folders by
 * company and entry month. The list window opens it through the hook set in RegistraExportacaoXml,
 * which gives it period and company before AtualizaDados fills the combo and the grid. The user
 * ticks rows in the CHECK column, and B_GravaClick walks them, builds each folder with
 * PastaXmlExportado and writes with GravaXmlExportado. Q_Empresa's current row supplies the base
 * path and the company's tax number, so it has to stand on the chosen company before an export.
 */
#include "incoming_invoice/documentos/U_Nota_Entrada_ExportarXml.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_Comum.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLayout>
#include <QSaveFile>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace nota_entrada {

// True for exactly 44 digits whose last one equals DigitoModulo11 over the first 43. The length is
// tested first, so at(43) exists when it is read. Just the characters 0 to 9 pass, not the digits
// of other scripts, and since the key becomes part of a file name no separator can get into the
// path. An empty key is refused by its length.
bool ChaveAcessoValida(const QString& Chave)
{
    if (Chave.size() != 44) return false;
    for (QChar c : Chave)
        if (c < u'0' || c > u'9') return false;
    return DigitoModulo11(Chave.left(43), 9) == QString(Chave.at(43));
}

// Builds Base/digits of Cnpj/year-month. Base "/xml" with Cnpj "12.3/4-5" and an entry in March
// 2031 gives "/xml/12345/2031-03". The punctuation has to go because the "/" in a formatted number
// would open one more folder level. Nothing is created on disk here.
QString PastaXmlExportado(const QString& Base, const QString& Cnpj, const QDate& Entrada)
{
    QString digitos;
    for (QChar c : Cnpj)
        if (c >= u'0' && c <= u'9') digitos += c;
    QDir d(Base);
    const QString mes = Entrada.toString(QStringLiteral("yyyy-MM"));
    // Without digits the month goes straight under Base. Joining an empty number would give
    // "/2031-03", which QDir::filePath takes as an absolute path and returns without Base.
    return QDir::cleanPath(digitos.isEmpty() ? d.filePath(mes) : d.filePath(digitos + u'/' + mes));
}

// Returns true when the file was written and false when one of that name already existed, which is
// left untouched. An invalid key, a folder that cannot be made or a failed write throws. The key
// is checked before mkpath, so a bad one leaves no empty folder behind.
bool GravaXmlExportado(const QString& Pasta, const QString& Chave, const QByteArray& Xml)
{
    if (!ChaveAcessoValida(Chave))
        throw db::Error(QStringLiteral("Chave de acesso \"%1\" inválida! O XML desta nota não foi exportado.").arg(Chave));
    if (!QDir().mkpath(Pasta))
        throw db::Error(QStringLiteral("Não foi possível criar a pasta \"%1\"!").arg(Pasta));
    const QString arquivo = QDir(Pasta).filePath(QStringLiteral("NF") + Chave + QStringLiteral(".xml"));
    if (QFileInfo::exists(arquivo)) return false;
    QSaveFile f(arquivo);
    // QSaveFile writes to a temporary file and renames it at commit. With the fallback off, open
    // fails where no temporary file can be made, instead of writing straight to the target. A
    // half-written target would be taken for a finished export by the exists test of the next run.
    f.setDirectWriteFallback(false);
    // The order of the tests matters: commit is reached when all the bytes were accepted, and
    // otherwise the temporary file is dropped and no target appears.
    if (!f.open(QIODevice::WriteOnly) || f.write(Xml) != Xml.size() || !f.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(arquivo, f.errorString()));
    return true;
}

} // namespace nota_entrada

namespace {

// The companies the user may see, with the code in front of the name: company 1 shows as "(01) "
// and its name. The added row with code 0 stands for all of them. It has no CAMINHO_BASE, so
// choosing it fills the grid, but B_GravaClick stops at its test for the path.
const char* const SqlEmpresas = R"(SELECT * FROM (
SELECT E.CODIGO_EMPRESA, '(' || TO_CHAR(E.CODIGO_EMPRESA, 'FM09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,
       P.CAMINHO_BASE, E.CGC
  FROM korva_fis.empresa E
  LEFT JOIN korva_fis.parametro_livros P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA
 WHERE korva.permissao_empresa(E.CODIGO_EMPRESA) = 1
UNION ALL
SELECT 0, '<Todas>', NULL, NULL FROM DUAL
) ORDER BY RAZAO_SOCIAL)";

// Invoices of the period that have a stored XML, of a permitted company (all of them for
// company 0), of the origins M, D, R, A and that no customer return points to.
const char* const SqlNotas = R"(SELECT 0 "CHECK", N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.ESPECIE, N.SERIE, N.NOTA_ENTRADA,
       N.SITUACAO, N.SEQUENCIAL_CATEGORIA_ENTRADA, N.DATA_EMISSAO, N.DATA_ENTRADA, N.VALOR_TOTAL, N.CHAVE_ACESSO_NFE,
       NVL(M.CODIGO_MODELO_DOCUMENTO, MC.CODIGO_MODELO_DOCUMENTO) CODIGO_MODELO_DOCUMENTO,
       SUBSTR(CASE WHEN NFE.ID_NOTA_FISCAL IS NOT NULL AND NFE.EMITENTE = 0 THEN KORVA_NFE.DESCRICAO_SITUACAO(NFE.SITUACAO, 'NF')
                   ELSE KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NE') END, 1, 255) DESC_SITUACAO,
       CASE WHEN NFE.ID_NOTA_FISCAL IS NOT NULL AND NFE.EMITENTE = 0
            THEN KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NFE.FORMA_EMISSAO, 1), 'NF') END DESC_FORMA_EMISSAO,
       DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,
       DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR, F.CGC CGC_FORNECEDOR,
       CASE WHEN NFE.ID_NOTA_FISCAL IS NOT NULL
            THEN NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') END CRIACAO,
       DECODE(N.IMPORTADA, 1, 'Sim', 'Não') IMPORTADA_D,
       CASE WHEN HM.TIPO_EVENTO IN ('CO', '1') THEN 'Sim/Confirmado' WHEN HM.TIPO_EVENTO IS NOT NULL THEN 'Sim' END MDE,
       DECODE(HM.TIPO_EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',
              '2', 'Ciência da Operação', 'CC', 'Ciência da Operação', '3', 'Desconhecimento',
              'DO', 'Desconhecimento', '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',
              'X', 'Desacordo') ULTIMO_EVENTO,
       TP.VALOR VALOR_TITULO, XML.ARQUIVO_XML DOWNLOAD, XML.CHAVE
  FROM korva_mat.nota_entrada N
  JOIN korva_fis.mde_xmlnfe XML ON XML.CHAVE = N.CHAVE_ACESSO_NFE
  JOIN korva_mat.categoria_nota_entrada T ON T.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN korva_nfe.nota_fiscal NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
  LEFT JOIN korva_fis.modelo_documento_efd M ON M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN korva_fis.modelo_documento_efd MC ON MC.ID_MODELO_DOCUMENTO_EFD = T.ID_MODELO_DOCUMENTO_EFD
  LEFT JOIN korva_fin.cliente C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
  LEFT JOIN korva_mat.fornecedor F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR
  LEFT JOIN korva_fin.titulo_pagar TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR
  LEFT JOIN korva_nfe.historico_manifesto HM ON HM.ID_HISTORICO_MANIFESTO =
       (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM korva_nfe.historico_manifesto H2 WHERE H2.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)
 WHERE (N.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)
   AND N.ORIGEM IN ('M', 'D', 'R', 'A')
   AND N.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM korva.empresas_permitidas P)
   AND NOT EXISTS (SELECT 1 FROM korva_ven.devolucao_cliente DC WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
   AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL
 ORDER BY N.DATA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA)";

} // namespace

// DS_Nota_Entrada holds the address of Q_Nota_Entrada and is declared after it, so it is built
// later and destroyed earlier than the query it points to. The widget pointers start null and are
// filled in the constructor.
struct TF_Nota_Entrada_ExportarXml::Private {
    db::Query Q_Empresa;
    db::Query Q_Nota_Entrada;
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada};
    ui::ComboBox* Combo_Empresa = nullptr;
    ui::Label* lbCaminho = nullptr;
    ui::DateEdit* DataInicialEd = nullptr;
    ui::DateEdit* DataFinalEd = nullptr;
    ui::Grid* view_NotasEntrada = nullptr;
    ui::Button* b_SelecionarTodos = nullptr;
    ui::Button* b_DesmarcarTodos = nullptr;
    ui::Button* b_InverterSelecao = nullptr;
    ui::Label* lbAbertas = nullptr;
    ui::Label* lbDivergentes = nullptr;
    ui::Label* lbCanceladas = nullptr;
    ui::Label* lbFechadas = nullptr;
    ui::Label* lbAdvertencias = nullptr;
    ui::Label* lbDenegadas = nullptr;
    double EmpresaLista = 0;   // the company chosen in the list window
};

TF_Nota_Entrada_ExportarXml::TF_Nota_Entrada_ExportarXml(QWidget* owner)
    : TF_DetailGrid5(owner, QStringLiteral("F_Nota_Entrada_ExportarXml"))
    , d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Exportar XML"));
    d->Q_Empresa.setSql(QString::fromUtf8(SqlEmpresas));
    d->Q_Empresa.afterScroll = [this](Dataset&) { Q_EmpresaAfterScroll(); };
    d->Q_Nota_Entrada.setSql(QString::fromUtf8(SqlNotas));
    // CHECK is a constant in the SELECT and no table column. With cached updates, posting a tick
    // changes the row held in memory and sends nothing to the database.
    d->Q_Nota_Entrada.setCachedUpdates(true);
    // Runs at every open, so VALOR_TOTAL gets this format again whenever the company or the period
    // changes.
    d->Q_Nota_Entrada.afterOpen = [this](Dataset&) {
        if (db::Field* f = d->Q_Nota_Entrada.findField(QStringLiteral("VALOR_TOTAL"))) f->displayFormat = QStringLiteral("###,###,##0.00");
    };

    B_Grava()->setText(QStringLiteral("&Exportar"));
    B_Grava()->setToolTip(QStringLiteral("Exportar XML para a Caminho configurado nos Parâmetros Fiscais"));
    B_Novo()->setVisible(false);
    // Takes away the save action the base class gave this button, so that a click exports and
    // nothing else. It has to come before AoClicar, since it removes whatever is connected from
    // this signal to this window.
    QObject::disconnect(B_Grava(), &QToolButton::clicked, this, nullptr);
    AoClicar(B_Grava(), this, [this] { B_GravaClick(); });

    auto* topo = new QHBoxLayout;
    auto* lbEmpresa = new ui::Label(Cliente(), QStringLiteral("lbEmpresa"), QStringLiteral("E&mpresa"));
    topo->addWidget(lbEmpresa);
    d->Combo_Empresa = new ui::ComboBox(Cliente(), QStringLiteral("Combo_Empresa"));
    lbEmpresa->setBuddy(d->Combo_Empresa);   // the "&" marks the shortcut letter (Alt+M)
    topo->addWidget(d->Combo_Empresa, 1);
    topo->addWidget(new ui::Label(Cliente(), QStringLiteral("lbCaminhoTitulo"), QStringLiteral("Caminho")));
    d->lbCaminho = new ui::Label(Cliente(), QStringLiteral("lbCaminho"));
    topo->addWidget(d->lbCaminho, 1);
    topo->addWidget(new ui::Label(Cliente(), QStringLiteral("lbPeriodo"), QStringLiteral("Período Entrada")));
    d->DataInicialEd = new ui::DateEdit(Cliente(), QStringLiteral("DataInicialEd"));
    d->DataFinalEd = new ui::DateEdit(Cliente(), QStringLiteral("DataFinalEd"));
    // The loop variable hides the member d inside the body, while the list after the colon is
    // still read through the member. The same holds for the loop that sets OnExit further down.
    for (ui::DateEdit* d : {d->DataInicialEd, d->DataFinalEd})
        d->setMinimumWidth(d->fittingWidth());   // the whole date beside the calendar button
    topo->addWidget(d->DataInicialEd);
    topo->addWidget(d->DataFinalEd);
    // addLayout belongs to QBoxLayout and not to QLayout. The cast relies on the client area
    // having a box layout; with another kind the call would be undefined.
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(topo);

    d->view_NotasEntrada = new ui::Grid(Cliente(), QStringLiteral("view_NotasEntrada"));
    d->view_NotasEntrada->setDataSource(&d->DS_Nota_Entrada);
    // The one column the user can change; those added in the loop below are read-only. The two
    // values match the 0 selected by SqlNotas and the 1 that B_GravaClick looks for.
    auto* check = d->view_NotasEntrada->addColumn(QStringLiteral("CHECK"), QStringLiteral("Check"), ui::GridColumn::CheckBox);
    check->displayChecked = QStringLiteral("1");
    check->displayUnchecked = QStringLiteral("0");
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_EMPRESA", "Emp."}, {"CODIGO_MODELO_DOCUMENTO", "Mod."}, {"ESPECIE", "Esp."}, {"SERIE", "Série"},
        {"NOTA_ENTRADA", "Documento"}, {"DESC_SITUACAO", "Situação"}, {"DESC_FORMA_EMISSAO", "Modo"},
        {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria"}, {"CODIGO_CLIENTE_FORNECEDOR", "Remetente"},
        {"NOME_CLIENTE_FORNECEDOR", "Razão Social"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_ENTRADA", "Entrada"},
        {"VALOR_TOTAL", "Valor Total"}, {"CHAVE_ACESSO_NFE", "Chave de Acesso"}, {"CRIACAO", "Criação"},
        {"IMPORTADA_D", "Importada"}, {"ULTIMO_EVENTO", "MDe"}};
    for (const auto& [campo, titulo] : colunas) {
        auto* c = d->view_NotasEntrada->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
        c->readOnly = true;
    }
    Cliente()->layout()->addWidget(d->view_NotasEntrada);

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new ui::Label(Cliente(), QStringLiteral("lbLegenda"), QStringLiteral("Legenda:")));
    d->lbAbertas = new ui::Label(Cliente(), QStringLiteral("lbLegendaAbertas"), QStringLiteral("Abertas"));
    d->lbDivergentes = new ui::Label(Cliente(), QStringLiteral("lbLegendaDivergentes"), QStringLiteral("Divergentes"));
    d->lbCanceladas = new ui::Label(Cliente(), QStringLiteral("lbLegendaCanceladas"), QStringLiteral("Canceladas"));
    d->lbFechadas = new ui::Label(Cliente(), QStringLiteral("lbLegendaFechadas"), QStringLiteral("Fechadas"));
    d->lbAdvertencias = new ui::Label(Cliente(), QStringLiteral("lbLegendaAdvertencias"), QStringLiteral("Advertências"));
    d->lbDenegadas = new ui::Label(Cliente(), QStringLiteral("lbLegendaDenegadas"), QStringLiteral("Denegadas"));
    for (QWidget* w : std::initializer_list<QWidget*>{d->lbAbertas, d->lbDivergentes, d->lbCanceladas, d->lbFechadas, d->lbAdvertencias, d->lbDenegadas})
        rodape->addWidget(w);
    rodape->addStretch();
    d->b_SelecionarTodos = new ui::Button(Cliente(), QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"));
    d->b_DesmarcarTodos = new ui::Button(Cliente(), QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"));
    d->b_InverterSelecao = new ui::Button(Cliente(), QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"));
    rodape->addWidget(d->b_SelecionarTodos);
    rodape->addWidget(d->b_DesmarcarTodos);
    rodape->addWidget(d->b_InverterSelecao);
    static_cast<QBoxLayout*>(Cliente()->layout())->addLayout(rodape);

    // Each cell in the colour of the legend label of the row's status; the selected row white on navy.
    d->view_NotasEntrada->onCustomDrawCell = [this](const ui::GridRow& r, const ui::GridColumn&, ui::CellStyle& s) {
        if (s.selected) {
            s.text = Qt::white;
            s.background = QColor(0, 0, 128);
            return;
        }
        // The colours are taken from the labels at each drawing, so those copied later by
        // CoresDaLegenda reach the grid without further work. A status letter that is not in the
        // table is drawn in black.
        const QHash<QString, ui::Label*> cores = {{"D", d->lbDivergentes}, {"A", d->lbAbertas}, {"F", d->lbFechadas},
                                                  {"V", d->lbAdvertencias}, {"C", d->lbCanceladas}, {"R", d->lbDenegadas}};
        ui::Label* l = cores.value(r.text(QStringLiteral("SITUACAO")), nullptr);
        s.text = l ? l->palette().color(QPalette::WindowText) : QColor(Qt::black);
    };

    // Qt does not support exceptions leaving a slot, and marca rethrows what it catches, so each
    // click runs inside ui::firewall.
    auto clique = [this](QPushButton* b, std::function<void()> f) {
        QObject::connect(b, &QPushButton::clicked, this, [f = std::move(f)] { ui::firewall([&] { f(); }); });
    };
    clique(d->b_SelecionarTodos, [this] { b_SelecionarTodosClick(); });
    clique(d->b_DesmarcarTodos, [this] { b_DesmarcarTodosClick(); });
    clique(d->b_InverterSelecao, [this] { b_InverterSelecaoClick(); });
    // activated is sent for a choice made by the user, not when code sets the index, so refilling
    // the combo does not reopen the invoices through here.
    QObject::connect(d->Combo_Empresa, qOverload<int>(&QComboBox::activated), this, [this](int) { ui::firewall([&] { Combo_EmpresaCloseUp(); }); });
    for (ui::DateEdit* d : {d->DataInicialEd, d->DataFinalEd}) d->OnExit = [this] { AtualizaDados(); };
    finishCreate();
}

TF_Nota_Entrada_ExportarXml::~TF_Nota_Entrada_ExportarXml()
{
    // Has to run in this body, while the queries and the grid pointers in d are still there.
    runDestroy();
}

double TF_Nota_Entrada_ExportarXml::EmpresaLista() const { return d->EmpresaLista; }
void TF_Nota_Entrada_ExportarXml::setEmpresaLista(double empresa) { d->EmpresaLista = empresa; }

db::Query& TF_Nota_Entrada_ExportarXml::Q_Nota_Entrada() { return d->Q_Nota_Entrada; }

// Sets the two edits and queries nothing; abreNotas reads them when it opens the list.
void TF_Nota_Entrada_ExportarXml::DefinePeriodo(const QDate& inicial, const QDate& final)
{
    d->DataInicialEd->setDate(inicial);
    d->DataFinalEd->setDate(final);
}

// Copies the text colour of each status check box in the list window to the matching legend label,
// finding the boxes by object name. A box that is not found leaves its label as it was. The
// palette is copied and changed in one role, so the label's other colours stay.
void TF_Nota_Entrada_ExportarXml::CoresDaLegenda(const QWidget& lista)
{
    const std::pair<const char*, ui::Label*> legendas[] = {
        {"CkbAbertas", d->lbAbertas},       {"CkbAdvertencia", d->lbAdvertencias}, {"CkbDivergentes", d->lbDivergentes},
        {"CkbCanceladas", d->lbCanceladas}, {"CkbDenegadas", d->lbDenegadas},      {"CkbFechadas", d->lbFechadas},
    };
    for (const auto& [caixa, rotulo] : legendas)
        if (const QWidget* c = lista.findChild<QWidget*>(QString::fromLatin1(caixa))) {
            QPalette p = rotulo->palette();
            p.setColor(QPalette::WindowText, c->palette().color(QPalette::WindowText));
            rotulo->setPalette(p);
        }
}

// The combo has no current entry when EmpresaLista was not among the permitted companies, because
// findData then gives -1. In that case the list's company is used.
double TF_Nota_Entrada_ExportarXml::empresaEscolhida() const
{
    return d->Combo_Empresa->currentIndex() < 0 ? d->EmpresaLista : d->Combo_Empresa->currentData().toDouble();
}

// Queries again with the given company and the dates on screen. Company 0 meets the
// ":CODIGO_EMPRESA = 0" branch and brings every permitted company. CHECK is selected as 0, so
// ticks do not survive a call.
void TF_Nota_Entrada_ExportarXml::abreNotas(double empresa)
{
    d->Q_Nota_Entrada.close();
    d->Q_Nota_Entrada.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
    d->Q_Nota_Entrada.paramByName(QStringLiteral("DATA_INICIAL")).setAsDateTime(d->DataInicialEd->date().startOfDay());
    d->Q_Nota_Entrada.paramByName(QStringLiteral("DATA_FINAL")).setAsDateTime(d->DataFinalEd->date().startOfDay());
    d->Q_Nota_Entrada.open();
}

// Reloads companies and invoices for EmpresaLista and the period on screen. Both have to be set
// beforehand, as RegistraExportacaoXml does.
void TF_Nota_Entrada_ExportarXml::AtualizaDados()
{
    d->Q_Empresa.close();
    d->Q_Empresa.open();
    // Keeps the combo silent while it is emptied, filled and positioned; the invoices are opened
    // once, at the end.
    const QSignalBlocker b(d->Combo_Empresa);
    d->Combo_Empresa->clear();
    for (d->Q_Empresa.first(); !d->Q_Empresa.eof(); d->Q_Empresa.next())
        d->Combo_Empresa->addItem(d->Q_Empresa.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                               d->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat());
    // The loop above left the query past its last row, so it is moved back to the company. The
    // path label is then refreshed by a direct call, which does not depend on locate having moved
    // the cursor.
    d->Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), d->EmpresaLista);
    d->Combo_Empresa->setCurrentIndex(d->Combo_Empresa->findData(d->EmpresaLista));
    Q_EmpresaAfterScroll();
    abreNotas(d->EmpresaLista);
}

void TF_Nota_Entrada_ExportarXml::Combo_EmpresaCloseUp()
{
    // Moving the query keeps it in step with the combo; its afterScroll shows the base path of the
    // new company.
    d->Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresaEscolhida());
    abreNotas(empresaEscolhida());
}

void TF_Nota_Entrada_ExportarXml::Q_EmpresaAfterScroll()
{
    d->lbCaminho->setText(d->Q_Empresa.active() && !d->Q_Empresa.isEmpty() ? d->Q_Empresa.fieldByName(QStringLiteral("CAMINHO_BASE")).asString() : QString());
}

// Replaces CHECK in every row by novo(current value), so selecting, clearing and inverting share
// one loop. Inverting turns 1 into 0 and any other value into 1. A closed or empty list is left
// alone.
void TF_Nota_Entrada_ExportarXml::marca(const std::function<int(int)>& novo)
{
    if (!d->Q_Nota_Entrada.active() || d->Q_Nota_Entrada.isEmpty()) return;
    const int atual = d->Q_Nota_Entrada.recNo();
    // The grid would otherwise follow the cursor through every row. Both ways out restore the row
    // and enable the controls again; a missed enable would leave the grid frozen.
    d->Q_Nota_Entrada.disableControls();
    try {
        for (d->Q_Nota_Entrada.first(); !d->Q_Nota_Entrada.eof(); d->Q_Nota_Entrada.next()) {
            db::Field& c = d->Q_Nota_Entrada.fieldByName(QStringLiteral("CHECK"));
            d->Q_Nota_Entrada.edit();
            c.setAsInteger(novo(int(c.asInteger())));
            d->Q_Nota_Entrada.post();
        }
    } catch (...) {
        d->Q_Nota_Entrada.setRecNo(atual);
        d->Q_Nota_Entrada.enableControls();
        throw;
    }
    d->Q_Nota_Entrada.setRecNo(atual);
    d->Q_Nota_Entrada.enableControls();
}

void TF_Nota_Entrada_ExportarXml::b_SelecionarTodosClick() { marca([](int) { return 1; }); }
void TF_Nota_Entrada_ExportarXml::b_DesmarcarTodosClick() { marca([](int) { return 0; }); }
void TF_Nota_Entrada_ExportarXml::b_InverterSelecaoClick() { marca([](int v) { return v == 1 ? 0 : 1; }); }

// Exports the ticked rows after three checks that end quietly: something is ticked, the company
// has a base path, and the user agrees. Nothing is written before the confirmation.
void TF_Nota_Entrada_ExportarXml::B_GravaClick()
{
    bool algum = false;
    if (d->Q_Nota_Entrada.active())
        for (int r = 0; r < d->Q_Nota_Entrada.rowCount() && !algum; ++r)
            algum = d->Q_Nota_Entrada.valueAt(r, d->Q_Nota_Entrada.fieldByName(QStringLiteral("CHECK")).index()).toInt() == 1;
    if (!algum) {
        ui::dialogs().information(QStringLiteral("Não há notas fiscais selecionadas."), QStringLiteral("Informação"));
        return;
    }
    // The path and the tax number below come from the query's current row, so it is placed on the
    // chosen company first. A path made of blanks counts as missing.
    d->Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresaEscolhida());
    const QString base = d->Q_Empresa.isEmpty() ? QString() : d->Q_Empresa.fieldByName(QStringLiteral("CAMINHO_BASE")).asString();
    if (base.trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais."),
                                  QStringLiteral("Informação"));
        return;
    }
    if (ui::dialogs().confirm(QStringLiteral("Deseja exportar o arquivo XML das Notas selecionadas?"), ui::Buttons::YesNo)
        != ui::ModalResult::Yes)
        return;
    const QString cnpj = d->Q_Empresa.fieldByName(QStringLiteral("CGC")).asString();
    const int atual = d->Q_Nota_Entrada.recNo();
    d->Q_Nota_Entrada.disableControls();
    try {
        for (d->Q_Nota_Entrada.first(); !d->Q_Nota_Entrada.eof(); d->Q_Nota_Entrada.next()) {
            db::Field& c = d->Q_Nota_Entrada.fieldByName(QStringLiteral("CHECK"));
            if (c.asInteger() == 1) {
                const QString pasta = nota_entrada::PastaXmlExportado(
                    base, cnpj, d->Q_Nota_Entrada.fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime().date());
                // The result is ignored: a file that was already there counts as exported and its
                // tick is cleared like the others.
                nota_entrada::GravaXmlExportado(pasta, d->Q_Nota_Entrada.fieldByName(QStringLiteral("CHAVE")).asString(),
                                                d->Q_Nota_Entrada.fieldByName(QStringLiteral("DOWNLOAD")).asBytes());
            }
            // The tick is cleared after the file is written, so it marks what is still to do. With
            // rows 1, 2 and 3 ticked and a failure in row 2, row 1 is cleared while 2 and 3 stay
            // ticked for another try.
            d->Q_Nota_Entrada.edit();
            c.setAsInteger(0);
            d->Q_Nota_Entrada.post();
        }
    } catch (...) {
        d->Q_Nota_Entrada.setRecNo(atual);
        d->Q_Nota_Entrada.enableControls();
        // Passing the error on also skips the success message below.
        throw;
    }
    d->Q_Nota_Entrada.setRecNo(atual);
    d->Q_Nota_Entrada.enableControls();
    ui::dialogs().information(QStringLiteral("Arquivos exportados com sucesso no caminho \"%1\"!").arg(base), QStringLiteral("Informação"));
}

// Installs the function that the list window calls to open the export; it has to run before that
// window needs it. The dialog has the list as its Qt parent but is owned by the unique_ptr, which
// deletes it once showModal returns, and a deleted child leaves its parent by itself.
void RegistraExportacaoXml()
{
    TF_Nota_Entrada_Novo::AbreExportacaoXml = [](TF_Nota_Entrada_Novo& lista) {
        auto F_Nota_Entrada_ExportarXml = std::make_unique<TF_Nota_Entrada_ExportarXml>(&lista);
        const QDate hoje = DataHoraServidor().date();
        F_Nota_Entrada_ExportarXml->DefinePeriodo(hoje, hoje);
        F_Nota_Entrada_ExportarXml->setEmpresaLista(lista.EmpresaSelecionada());
        // Comes after period and company, which it queries with, and before the formats, which are
        // set on the fields of the opened query.
        F_Nota_Entrada_ExportarXml->AtualizaDados();
        // The number (its mask where the company country asks for one), amounts, weights,
        // volumes and key shown as the list shows them.
        for (const char* nome : {"NOTA_ENTRADA", "TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL",
                                 "VALOR_IPI", "VALOR_SERVICO", "VALOR_TITULO", "SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO",
                                 "QUANTIDADE_VOLUMES", "CHAVE_ACESSO_NFE"}) {
            const db::Field* daLista = lista.Q_Nota_Entrada().findField(QString::fromLatin1(nome));
            db::Field* campo = F_Nota_Entrada_ExportarXml->Q_Nota_Entrada().findField(QString::fromLatin1(nome));
            // The names cover more fields than SqlNotas selects; TOTAL_PRODUTOS, for one, is not
            // there and is skipped.
            if (!daLista || !campo)
                continue;
            // An empty format or mask in the list does not erase the one set here, so VALOR_TOTAL
            // keeps its format from afterOpen.
            if (!daLista->displayFormat.isEmpty())
                campo->displayFormat = daLista->displayFormat;
            if (!daLista->editMask.isEmpty())
                campo->editMask = daLista->editMask;
        }
        F_Nota_Entrada_ExportarXml->CoresDaLegenda(lista);
        F_Nota_Entrada_ExportarXml->showModal();
    };
}
