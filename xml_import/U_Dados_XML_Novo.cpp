/*
 * Runs the import dialog, from the key, file or folder the user gives to the mapping window shown
 * for the document. Prepara must come first: it loads the company's manager settings, which the
 * download and the later checks use, and sets the starting road. escolheRoad then fits the fields
 * to the chosen document and import type. B_ImportaClick gets the text, picks and loads a mapping
 * window by the version, checks the document through that window and shows it modally. A failed
 * check shows its message and throws an abort, so no later step runs.
 */
#include "xml_import/U_Dados_XML_Novo.h"

#include "xml_import/ArquivoDocumento.h"
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/RegrasImportacaoXml.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/mde/ImportacaoXMLLista.h"

#include "edoc/ManagerAPIWeb.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "fiscal_documents/binding/Binding.h"
#include "shell/Preferencias.h"
#include "shell/Rotinas.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace platform;

// Points to the dialog last created or opened. With several list windows there are several
// dialogs, so this is not necessarily the one a given list owns.
TF_Dados_XML_Novo* F_Dados_XML_Novo = nullptr;

namespace {

const QString ChavePreferencias = QStringLiteral("NotaEntradaImportacaoXML");
const QString CR = QStringLiteral("\r");

bool chaveDeAcesso(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^\\d{44}$"));
    return re.match(s).hasMatch();
}

// A file name with ".xml" when it has no extension.
QString comExtensao(const QString& caminho)
{
    // "nota" becomes "nota.xml", while "nota.txt" is kept. Whatever follows the last dot counts as
    // the extension, so "nota.v2" is kept too.
    return QFileInfo(caminho).suffix().isEmpty() ? caminho + QStringLiteral(".xml") : caminho;
}

QString textoNaoEncontrada()
{
    return QStringLiteral("Nota Fiscal não encontrada! \r\nPor favor, verifique estes passos:\r\n\r\n"
                          "1) Integridade do XML ( Pode estar corrompido).\r\n2) Está salvo em formato ANSI.\r\n"
                          "Caso afirmativo siga os seguintes passos:\r\n1) Descarte o XML enviado pelo fornecedor.\r\n"
                          "2) Efetue o download do XML no site da receita federal utilizando a chave de acesso da nota e o "
                          "Certificado Digital.\r\n3) Salve em formato ANSI.\r\n4) Importe novamente na pasta do edoc.\r\n"
                          "5) Tente novamente.");
}

} // namespace

// The control pointers are handles to what the constructor builds; janela is the member that owns
// its object. The settings are filled by Prepara, and the folder import fields by a run of
// B_ImportaClick.
struct TF_Dados_XML_Novo::Private {
    ui::RadioGroup* RGPTIPO = nullptr;            // "NFe", "CTe"
    ui::RadioGroup* RGTipoImportacao = nullptr;   // "Arquivo", "Pasta"
    ui::Edit* edt_ChaveAcesso = nullptr;          // key, file or folder
    ui::Edit* edtChaveAcesso = nullptr;           // folder road: the key to find
    ui::Edit* edtCaminhoBackup = nullptr;         // folder road: the backup folder
    ui::SpeedButton* B_Importa = nullptr;
    ui::Label* lblTipoDocumento = nullptr;
    ui::Label* lblTipoImportacao = nullptr;
    ui::Label* lblComando = nullptr;
    ui::Label* lblChaveAcesso = nullptr;
    ui::Label* lblCaminhoBackup = nullptr;
    ui::SpeedButton* b_arquivo = nullptr;
    ui::SpeedButton* btnImportacaoPasta = nullptr;
    ui::SpeedButton* btnCaminhoBackup = nullptr;
    ui::MenuItem* Importar1 = nullptr;

    QVariant codEmpresa;
    edoc::ParametrosManager parametros;
    edoc::ClienteManager IdHTTP1;
    // The delimiter is where validaException cuts the manager's error text; the environment is
    // kept as text and compared with "1" for production.
    QString delimitador, ambiente;
    bool vAtivaModoDesenvolvedor = false;
    bool FNotaEntradaNovo = false;   // opened fixed on the CT-e road
    QString FCNPJDestinatario;
    // The last folder import, for moverXML.
    QString CaminhoChaveAcesso, CaminhoChaveAcessoBackup, arquivoEncontrado;
    // Raised once a folder document has passed every check and lowered by moverXML, so one import
    // moves its file at most once.
    bool importacaoPasta = false;
    // Filled only while B_ImportaClick shows the window; it is emptied on the way out, even by an
    // exception.
    std::unique_ptr<NucleoDePara> janela;
};

TF_Dados_XML_Novo::TF_Dados_XML_Novo(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Dados_XML_Novo")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Dados XML"));
    F_Dados_XML_Novo = this;
    d->B_Importa = BotaoBarra(barra(), QStringLiteral("B_Importa"), QStringLiteral("&Importa"), QStringLiteral("Importar arquivo"));
    d->Importar1 = ItemMenu(this, PopupMenu1(), QStringLiteral("Importar1"), QStringLiteral("Importa"), QKeySequence());

    QWidget* c = Cliente();
    auto* grade = new QGridLayout;
    d->lblTipoDocumento = new ui::Label(c, QStringLiteral("lblTipoDocumento"), QStringLiteral("Tipo Documento"));
    d->RGPTIPO = new ui::RadioGroup(c, QStringLiteral("RGPTIPO"));
    d->RGPTIPO->setItems({QStringLiteral("NFe"), QStringLiteral("CTe")});
    d->RGPTIPO->setItemIndex(0);
    d->lblTipoImportacao = new ui::Label(c, QStringLiteral("lblTipoImportacao"), QStringLiteral("Tipo Importação"));
    d->RGTipoImportacao = new ui::RadioGroup(c, QStringLiteral("RGTipoImportacao"));
    d->RGTipoImportacao->setItems({QStringLiteral("Arquivo"), QStringLiteral("Pasta")});
    d->RGTipoImportacao->setItemIndex(0);
    // The dialog starts on NFe, which has no folder road; escolheRoad enables this group for CTe.
    d->RGTipoImportacao->setEnabled(false);
    d->lblComando = new ui::Label(c, QStringLiteral("lblComando"), QStringLiteral("Chave de Acesso"));
    d->edt_ChaveAcesso = new ui::Edit(c, QStringLiteral("edt_ChaveAcesso"));
    d->b_arquivo = new ui::SpeedButton(c, QStringLiteral("b_arquivo"), QStringLiteral("..."));
    d->btnImportacaoPasta = new ui::SpeedButton(c, QStringLiteral("btnImportacaoPasta"), QStringLiteral("..."));
    d->lblChaveAcesso = new ui::Label(c, QStringLiteral("lblChaveAcesso"), QStringLiteral("Chave de Acesso"));
    d->edtChaveAcesso = new ui::Edit(c, QStringLiteral("edtChaveAcesso"));
    d->edtChaveAcesso->setMaxLength(44);
    d->lblCaminhoBackup = new ui::Label(c, QStringLiteral("lblCaminhoBackup"), QStringLiteral("Mover para"));
    d->edtCaminhoBackup = new ui::Edit(c, QStringLiteral("edtCaminhoBackup"));
    d->btnCaminhoBackup = new ui::SpeedButton(c, QStringLiteral("btnCaminhoBackup"), QStringLiteral("..."));
    grade->addWidget(d->lblTipoDocumento, 0, 0);
    grade->addWidget(d->RGPTIPO, 1, 0);
    grade->addWidget(d->lblTipoImportacao, 0, 1);
    grade->addWidget(d->RGTipoImportacao, 1, 1);
    grade->addWidget(d->lblComando, 2, 0, 1, 2);
    grade->addWidget(d->edt_ChaveAcesso, 3, 0, 1, 2);
    grade->addWidget(d->b_arquivo, 3, 2);
    grade->addWidget(d->btnImportacaoPasta, 3, 3);
    grade->addWidget(d->lblChaveAcesso, 4, 0, 1, 2);
    grade->addWidget(d->edtChaveAcesso, 5, 0, 1, 2);
    grade->addWidget(d->lblCaminhoBackup, 6, 0, 1, 2);
    grade->addWidget(d->edtCaminhoBackup, 7, 0, 1, 2);
    grade->addWidget(d->btnCaminhoBackup, 7, 2);
    if (auto* l = qobject_cast<QBoxLayout*>(c->layout()))
        l->addLayout(grade);
    // The starting NFe road needs nothing but the key field, so the file and folder controls wait
    // for escolheRoad to show them.
    for (QWidget* w : std::initializer_list<QWidget*>{d->b_arquivo, d->btnImportacaoPasta, d->lblChaveAcesso, d->edtChaveAcesso,
                                                      d->lblCaminhoBackup, d->edtCaminhoBackup, d->btnCaminhoBackup})
        w->setVisible(false);
    d->edt_ChaveAcesso->setMaxLength(44);   // the NF-e road: a key

    AoClicar(d->B_Importa, this, [this] { B_ImportaClick(); });
    AoClicar(d->Importar1, this, [this] { B_ImportaClick(); });
    d->RGPTIPO->OnClick = [this] { ui::firewall([&] { escolheRoad(); }); };
    d->RGTipoImportacao->OnClick = [this] { ui::firewall([&] { escolheRoad(); }); };
    AoClicar(d->b_arquivo, this, [this] {
        const QString f = ui::dialogs().openFile(QStringLiteral("Arquivo XML"), QString(), QStringLiteral("xml (*.xml)"));
        // An empty name is a cancelled dialog and leaves the field as it was.
        if (!f.isEmpty() && d->RGTipoImportacao->itemIndex() == 0)
            d->edt_ChaveAcesso->setText(comExtensao(f));
    });
    // Serves both folder buttons: the chooser opens on the folder remembered under the given
    // field, and the new choice is shown and remembered. A cancelled choice changes neither.
    const auto pasta = [this](ui::Edit* destino, const QString& campo) {
        const QString f = ui::dialogs().folder(QStringLiteral("Selecione uma pasta"), PreferenciaUsuario(ChavePreferencias, campo));
        if (f.isEmpty())
            return;
        destino->setText(f);
        GravaPreferenciaUsuario(ChavePreferencias, campo, f);
    };
    // The handler takes a copy of the helper, because the local one ends with the constructor
    // while the button lives on.
    AoClicar(d->btnImportacaoPasta, this, [pasta, this] { pasta(d->edt_ChaveAcesso, QStringLiteral("caminho")); });
    AoClicar(d->btnCaminhoBackup, this, [pasta, this] { pasta(d->edtCaminhoBackup, QStringLiteral("caminhoBackup")); });
    // Leaving the edits on the CT-e road remembers the folders.
    connect(d->edt_ChaveAcesso, &QLineEdit::editingFinished, this, [this] {
        // On the NFe road this field holds a key, which must not be remembered as a path.
        if (d->RGPTIPO->itemIndex() != 1 || d->edt_ChaveAcesso->text().isEmpty())
            return;
        if (d->RGTipoImportacao->itemIndex() == 0)
            d->edt_ChaveAcesso->setText(comExtensao(d->edt_ChaveAcesso->text()));
        GravaPreferenciaUsuario(ChavePreferencias, QStringLiteral("caminho"), d->edt_ChaveAcesso->text());
    });
    connect(d->edtCaminhoBackup, &QLineEdit::editingFinished, this, [this] {
        if (d->RGPTIPO->itemIndex() == 1 && !d->edtCaminhoBackup->text().isEmpty())
            GravaPreferenciaUsuario(ChavePreferencias, QStringLiteral("caminhoBackup"), d->edtCaminhoBackup->text());
    });
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers m) { FormKeyDown(key, m); };
    // The handler already set is kept and called first, so assigning a new one does not drop what
    // the base form does at creation. OnShow below is chained the same way.
    const auto criado = OnCreate;
    OnCreate = [this, criado] {
        if (criado)
            criado();
        d->edt_ChaveAcesso->clear();
        d->edtChaveAcesso->clear();
        d->edtCaminhoBackup->clear();
    };
    const auto mostrado = OnShow;
    OnShow = [this, mostrado] {
        if (mostrado)
            mostrado();
        ui::focusControl(d->edt_ChaveAcesso);
        // Developer mode is the developer's own choice (Ctrl+Shift+M), never the default.
        d->vAtivaModoDesenvolvedor = false;
        // The dialog is reused between imports, so the caption and the length limit are put back
        // at each showing. The mode has to be reset before limitaEntrada, which reads it.
        setCaption(QStringLiteral("Dados XML"));
        limitaEntrada();
    };
    // Comes last, when the controls and the chained handlers are in place.
    finishCreate();
}

TF_Dados_XML_Novo::~TF_Dados_XML_Novo()
{
    // The mapping window has this dialog as its owner and its save callback uses the dialog's
    // fields, so it goes first, while they still exist.
    d->janela.reset();
    // Another list's dialog may have taken the global meanwhile; that one must stay.
    if (F_Dados_XML_Novo == this)
        F_Dados_XML_Novo = nullptr;
    runDestroy();
}

// Takes effect at the next Prepara, which reads it to lock the document type, so it has to be set
// before ImportaXML.
void TF_Dados_XML_Novo::setFNotaEntradaNovo(bool fixoNoCte) { d->FNotaEntradaNovo = fixoNoCte; }

bool TF_Dados_XML_Novo::ModoDesenvolvedor() const { return d->vAtivaModoDesenvolvedor; }

void TF_Dados_XML_Novo::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers)
{
    // Exactly Ctrl and Shift must be held: with Alt or Meta added the mode does not change.
    // Modifiers outside these four, such as the keypad's, are ignored.
    if (key == Qt::Key_M && (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                                == (Qt::ShiftModifier | Qt::ControlModifier)) {
        d->vAtivaModoDesenvolvedor = !d->vAtivaModoDesenvolvedor;
        setCaption(d->vAtivaModoDesenvolvedor ? QStringLiteral("Dados XML - Modo Desenvolvedor Ativado") : QStringLiteral("Dados XML"));
        // The key field now takes a file path instead of a key, or the reverse, so its limit
        // changes with the mode.
        limitaEntrada();
        key = 0;
        return;
    }
    // F3 presses the browse button that goes with the focused field, provided the current road
    // shows it. On the folder road the file button is hidden, so F3 in the path or key field does
    // nothing.
    if (key == Qt::Key_F3) {
        if (focusWidget() == d->edtCaminhoBackup && d->btnCaminhoBackup->isVisibleTo(this))
            d->btnCaminhoBackup->click();
        else if ((focusWidget() == d->edt_ChaveAcesso || focusWidget() == d->edtChaveAcesso) && d->b_arquivo->isVisibleTo(this))
            d->b_arquivo->click();
    }
}

void TF_Dados_XML_Novo::Prepara(const QVariant& CodigoEmpresa)
{
    d->codEmpresa = CodigoEmpresa;
    d->parametros = edoc::LeParametrosManager(CodigoEmpresa.toDouble());
    // Only the first missing setting is reported. The error leaves before the HTTP client is
    // configured and, coming from ImportaXML, before the dialog opens.
    if (const QStringList faltam = edoc::ConfiguracoesAusentes(d->parametros); !faltam.isEmpty())
        throw db::Error(faltam.first());
    d->delimitador = d->parametros.delimitador;
    d->ambiente = QString::number(d->parametros.ambiente);
    // The manager's address takes the host's own scheme in any letter case (edoc).
    d->IdHTTP1.configura(d->parametros, edoc::Autenticacao::Basica);
    // Both branches set the enabled state and the index, because the same dialog serves later
    // calls and would otherwise keep the previous one's.
    if (d->FNotaEntradaNovo) {
        d->RGPTIPO->setItemIndex(1);
        d->RGPTIPO->setEnabled(false);
    } else {
        d->RGPTIPO->setEnabled(true);
        d->RGPTIPO->setItemIndex(0);
    }
    // Called directly so that the fields are reset even when the index set above was already the
    // current one.
    escolheRoad();
}

void TF_Dados_XML_Novo::ImportaXML(QObject* /*Sender*/, const QVariant& CodigoEmpresa)
{
    // Must come before showModal: an error in the settings then keeps the dialog from opening at
    // all.
    Prepara(CodigoEmpresa);
    showModal();
}

// Depends on the document type and on developer mode, so whatever changes either must call this
// again. QLineEdit cuts text that is over a new limit: leaving developer mode with a path in the
// field keeps its first 44 characters.
void TF_Dados_XML_Novo::limitaEntrada()
{
    // Only a key is limited to its 44 characters; paths (a CT-e's, a developer's NF-e file)
    // are as long as they are.
    d->edt_ChaveAcesso->setMaxLength(d->RGPTIPO->itemIndex() == 1 || d->vAtivaModoDesenvolvedor ? 32767 : 44);
}

void TF_Dados_XML_Novo::escolheRoad()
{
    const bool cte = d->RGPTIPO->itemIndex() == 1;
    // The import type keeps its index when the user goes back to NFe, so "Pasta" counts only
    // together with CTe.
    const bool pasta = cte && d->RGTipoImportacao->itemIndex() == 1;
    d->lblComando->setText(!cte ? QStringLiteral("Chave de Acesso") : pasta ? QStringLiteral("Caminho") : QStringLiteral("Arquivo XML"));
    d->b_arquivo->setVisible(cte && !pasta);
    for (QWidget* w : std::initializer_list<QWidget*>{d->lblChaveAcesso, d->edtChaveAcesso, d->lblCaminhoBackup, d->edtCaminhoBackup,
                                                      d->btnCaminhoBackup, d->btnImportacaoPasta})
        w->setVisible(pasta);
    d->RGTipoImportacao->setEnabled(cte);
    // The limit has to be lifted before the remembered folder is put in below; with 44 still in
    // force a longer path would be cut.
    limitaEntrada();
    // What was typed for one road means nothing on another, so a change of road drops it. The
    // folder road then starts from the remembered folders.
    d->edtChaveAcesso->clear();
    if (pasta) {
        d->edt_ChaveAcesso->setText(PreferenciaUsuario(ChavePreferencias, QStringLiteral("caminho")));
        d->edtCaminhoBackup->setText(PreferenciaUsuario(ChavePreferencias, QStringLiteral("caminhoBackup")));
    } else {
        d->edt_ChaveAcesso->clear();
    }
}

QString TF_Dados_XML_Novo::retornaVersao(const QString& texto, const QString& especie)
{
    // The versao of the document's root element, nothing found elsewhere in the text.
    const QString raiz = especie.toUpper() == QStringLiteral("NFE") ? QStringLiteral("nfeProc") : QStringLiteral("cteProc");
    // Reading stops at the first element. A root of nfeProc with versao "4.00" gives "4.00"; a
    // bare NFe or CTe root gives an empty text, as does a text that breaks before its root, since
    // a parse error also ends the loop.
    QXmlStreamReader r(texto);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement)
            return r.name() == raiz ? r.attributes().value(QStringLiteral("versao")).toString() : QString();
    }
    return {};
}

void TF_Dados_XML_Novo::validaException(const QString& texto)
{
    // Both sides are compared in capitals, so the letter case of the reply does not matter. A
    // reply without the word is taken as a document.
    if (!texto.toUpper().contains(QStringLiteral("EXCEPTION")))
        return;
    if (texto.toUpper().contains(QStringLiteral("ESPDMANNFEHANDLENOTFOUNDEXCEPTION"))) {
        // Shown once: the warning with the steps ends the import (the same text raised as
        // the import's error showed it a second time).
        ui::dialogs().warning(textoNaoEncontrada());
        db::abort();
    }
    QString resto = texto;
    // Drops everything up to and including the second delimiter. If the delimiter were ";",
    // "a;b;motivo" would become "motivo". With one delimiter only the first part goes, and with
    // none, or with an empty delimiter setting, the text is shown whole.
    for (int i = 0; i < 2; ++i) {
        const int p = resto.indexOf(d->delimitador);
        if (p >= 0)
            resto.remove(0, p + d->delimitador.size());
    }
    throw db::Error(resto);
}

QString TF_Dados_XML_Novo::retiraCaracteres(const QString& retorno)
{
    // Each pair in turn, every occurrence left to right; a replacement is not scanned again.
    // The last group mends text read in the wrong encoding ("Ã‡" and the like); two of its
    // sequences can no longer occur once the letters before them were replaced, and stay.
    static const std::pair<const char16_t*, const char16_t*> trocas[] = {
        {u"Á", u"A"}, {u"À", u"A"}, {u"Â", u"A"}, {u"Ä", u"A"}, {u"Ã", u"A"},
        {u"á", u"a"}, {u"à", u"a"}, {u"â", u"a"}, {u"ä", u"a"}, {u"ã", u"a"},
        {u"É", u"E"}, {u"È", u"E"}, {u"Ê", u"E"}, {u"Ë", u"E"},
        {u"é", u"e"}, {u"è", u"e"}, {u"ê", u"e"}, {u"ë", u"e"},
        {u"Í", u"I"}, {u"Ì", u"I"}, {u"Î", u"I"}, {u"Ï", u"I"},
        {u"í", u"i"}, {u"ì", u"i"}, {u"î", u"i"}, {u"ï", u"i"},
        {u"Ó", u"O"}, {u"Ò", u"O"}, {u"Ô", u"O"}, {u"Ö", u"O"}, {u"Õ", u"O"},
        {u"ó", u"o"}, {u"ò", u"o"}, {u"ô", u"o"}, {u"ö", u"o"}, {u"õ", u"o"},
        {u"Ú", u"U"}, {u"Ù", u"U"}, {u"Û", u"U"}, {u"Ü", u"U"},
        {u"ú", u"u"}, {u"ù", u"u"}, {u"û", u"u"}, {u"ü", u"u"},
        {u"Ç", u"C"}, {u"ç", u"c"}, {u"ý", u"y"}, {u"Ý", u"Y"},
        {u"%", u"e"}, {u"$", u"s"}, {u"&", u"e"}, {u"#", u"e"}, {u"@", u"a"}, {u"°", u""}, {u"#", u"e"},
        {u"º", u""}, {u"ª", u""}, {u"^", u""}, {u"~", u""}, {u"´", u""}, {u"`", u""},
        {u"Å", u"A"}, {u"Æ", u"A"}, {u"Ð", u"D"}, {u"Ò", u"O"}, {u"Ø", u"O"}, {u"Ý", u"Y"}, {u"Þ", u"P"},
        {u"ß", u"B"}, {u"ð", u"O"}, {u"ø", u"O"}, {u"ý", u"y"}, {u"þ", u"P"}, {u"ÿ", u"y"},
        {u"\u00C3\u2021\u00C3\u0192", u"CA"}, {u"*", u""}, {u"A\u2021", u"C"}, {u"i\u00BB\u00BF", u""}, {u"\u00BF", u""},
        {u"A\u00A7", u"C"}, {u"A\u00A3", u"a"}, {u"\u2021", u""}, {u"A\u00A3o", u"ao"}, {u"A\u00A9", u"e"},
        {u"\u00A7", u""}, {u"\u00A3", u""}, {u"\u2021", u""}, {u"\u00A3", u""}, {u"\u00A9", u""},
    };
    // The order of the pairs matters. "Ã§" is already "A§" when the last group is reached, so that
    // group is written with "A" and turns it into "C"; the lone "§" is removed only after that, or
    // a stray "A" would remain. Plain text such as "Ação & Cia" comes out as "Acao e Cia".
    QString r = retorno;
    for (const auto& [de, para] : trocas)
        r.replace(QString::fromUtf16(de), QString::fromUtf16(para));
    // Trimmed last, because a removed sign can leave a blank at either end: "Rua 1 º" ends as "Rua
    // 1".
    return r.trimmed();
}

namespace {

// A check of the import that stops it: its message, the focus where the user mends it.
[[noreturn]] void para(const QString& mensagem, QWidget* foco = nullptr, ui::MsgKind tipo = ui::MsgKind::Warning,
                       const QString& titulo = {})
{
    // The focus is set before the box, because the abort leaves this function as soon as the box
    // closes.
    if (foco)
        ui::focusControl(foco);
    ui::dialogs().message(tipo, mensagem, ui::Buttons::Ok, titulo);
    // Throws, so code after a call to para can rely on the check having passed.
    db::abort();
}

QString leArquivo(const QString& caminho)
{
    return xml_import::TextoPelaCodificacao(xml_import::LeArquivoDocumento(caminho), caminho);
}

// Runs a step of reading the document; a failure is shown in a box of its caption and the
// import stops.
template <class F>
auto passo(const QString& titulo, F&& f) -> decltype(f())
{
    // An abort means the user has already seen a message, so it goes through untouched; without
    // that first handler the general one would show a second box. Any other exception is shown
    // here and turned into an abort, so callers see either a result or an abort.
    try {
        return f();
    } catch (const db::Abort&) {
        throw;
    } catch (...) {
        ui::dialogs().error(ui::exceptionMessage(std::current_exception()), titulo);
        db::abort();
    }
}

} // namespace

void TF_Dados_XML_Novo::B_ImportaClick()
{
    const bool cte = d->RGPTIPO->itemIndex() == 1;
    const bool pasta = cte && d->RGTipoImportacao->itemIndex() == 1;
    const QString entrada = d->edt_ChaveAcesso->text().trimmed();
    if (entrada.isEmpty())
        para(!cte    ? QStringLiteral("É necessário informar uma chave de acesso! Por favor Verifique!")
             : pasta ? QStringLiteral("É necessário informar o caminho! Por favor Verifique!")
                     : QStringLiteral("É necessário informar um arquivo XML CTe válido! Por favor Verifique!"),
             d->edt_ChaveAcesso);
    const QString especie = cte ? QStringLiteral("CTE") : QStringLiteral("NFE");
    // Cleared at the start, so a file left from an earlier folder import is not moved after this
    // one.
    d->importacaoPasta = false;
    QString texto, chave;
    if (pasta) {
        texto = leDocumentoDaPasta(entrada, chave);
    } else if (cte) {
        const QString caminho = comExtensao(entrada);
        // The completed name goes back into the field, so the user sees which file was looked for.
        d->edt_ChaveAcesso->setText(caminho);
        // isFile also turns down a folder typed where a file is expected.
        if (!QFileInfo(caminho).isFile())
            para(QStringLiteral("Arquivo Inexistente !"), d->edt_ChaveAcesso, ui::MsgKind::Error);
        texto = passo(QStringLiteral("Erro ao Recuperar XML do Cte! "), [&] { return leArquivo(caminho); });
    } else {
        texto = leDocumentoDoServidor(entrada);
        chave = entrada;
    }

    const QString versao = retornaVersao(texto, especie);
    // A CT-e that does not parse fails as its reading does, with the reader's own error; an
    // NF-e's text without the root of a layout is a version no window reads.
    if (cte && versao.isEmpty())
        passo(QStringLiteral("Erro ao Recuperar XML do Cte! "), [&] { fiscal::TXMLDocument(texto.toStdString()).SetActive(true); });
    Geracao geracao;
    // recusa does not return, so geracao is used below only for an accepted version.
    if (const auto r = xml_import::geracaoDoDocumento(cte, versao, geracao))
        recusa(*r);

    // A window left from before is destroyed before the next one is built.
    d->janela.reset();
    // Held in a local until the checks are over: if one of them aborts, the window is destroyed
    // here and d->janela stays empty.
    std::unique_ptr<NucleoDePara> janela = inicializaDePara(geracao, cte, pasta, chave, especie, texto);
    // Has to precede the check, which reads the recipient from this field. The window can give it
    // because it has already loaded the document.
    d->FCNPJDestinatario = janela->CNPJDestinatario();
    confereDocumentoNovo(*janela, cte);
    // Set after the last refusal, so moverXML acts only for an accepted document.
    d->importacaoPasta = pasta;
    // An optional hook that gets the window loaded and checked, but not yet shown.
    if (AoPrepararJanela)
        AoPrepararJanela(*janela);
    d->janela = std::move(janela);
    // Destroys the window when this method ends, including when the modal run throws.
    struct Libera {
        std::unique_ptr<NucleoDePara>& j;
        ~Libera() { j.reset(); }
    } libera{d->janela};
    d->janela->MostraModal();
    ui::focusControl(d->edt_ChaveAcesso);
}

void TF_Dados_XML_Novo::recusa(const xml_import::RecusaImportacao& r)
{
    using xml_import::FocoImportacao;
    // A refusal without a field gives null, and para then leaves the focus where it is.
    QWidget* foco = r.foco == FocoImportacao::Entrada        ? static_cast<QWidget*>(d->edt_ChaveAcesso)
                    : r.foco == FocoImportacao::ChaveDaPasta ? static_cast<QWidget*>(d->edtChaveAcesso)
                    : r.foco == FocoImportacao::Backup       ? static_cast<QWidget*>(d->edtCaminhoBackup)
                                                             : nullptr;
    para(r.mensagem, foco, r.tipo, r.titulo);
}

// The folder road: the one file of the folder whose name holds the key, the backup folder
// made; the file's text.
QString TF_Dados_XML_Novo::leDocumentoDaPasta(const QString& entrada, QString& chave)
{
    const QString backup = d->edtCaminhoBackup->text().trimmed();
    chave = d->edtChaveAcesso->text();
    QString arquivo;
    // The search comes before the backup folder is made and before anything is stored, so a
    // refusal changes nothing.
    if (const auto r = xml_import::arquivoDaPasta(entrada, backup, chave, arquivo))
        recusa(*r);
    const QDir origem(entrada);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(backup))
        para(QStringLiteral("Não foi possível criar a pasta de backup ") + backup + QStringLiteral("."), d->edtCaminhoBackup,
             ui::MsgKind::Error);
    const QString texto = passo(QStringLiteral("Erro ao Recuperar XML do Cte! "),
                                [&] { return leArquivo(origem.filePath(arquivo)); });
    // Stored only after the file was read, and as absolute paths, because the move happens later,
    // once the invoice is saved.
    d->CaminhoChaveAcesso = origem.absolutePath();
    d->CaminhoChaveAcessoBackup = QDir(backup).absolutePath();
    d->arquivoEncontrado = arquivo;
    return texto;
}

// The NF-e road: the document of the key from the manager server, or in developer mode
// from a local file that stands for the manager's reply; either is checked for the
// manager's exception and loses its "|" the same way.
QString TF_Dados_XML_Novo::leDocumentoDoServidor(const QString& entrada)
{
    // The whole road runs as one step: a failed download or file read is shown under this caption,
    // while the refusal of a key aborts with its own message.
    return passo(QStringLiteral("Erro ao importar XML"), [&]() -> QString {
        QString resposta;
        if (d->vAtivaModoDesenvolvedor) {
            resposta = leArquivo(comExtensao(entrada));
        } else {
            // The key goes into the address only as the 44 digits it is.
            if (!chaveDeAcesso(entrada))
                para(QStringLiteral("Informe uma chave válida! Por favor Verifique!"), d->edt_ChaveAcesso);
            resposta = d->IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + entrada
                                      + QStringLiteral("&encode=true&grupo=")
                                      + QString::fromLatin1(edoc::CodificaValor(d->parametros.grupo))
                                      + QStringLiteral("&cnpj=") + d->parametros.cnpj);
        }
        // Comes before the "|" are removed, since validaException cuts at the configured delimiter
        // and the removal could take it away.
        validaException(resposta);
        return resposta.remove(u'|');
    });
}

// The mapping window of the version, holding the document.
std::unique_ptr<NucleoDePara> TF_Dados_XML_Novo::inicializaDePara(Geracao geracao, bool cte, bool pasta, const QString& chave,
                                                                       const QString& especie, const QString& texto)
{
    std::unique_ptr<NucleoDePara> janela;
    // If building or loading fails, the step aborts and the partly prepared window is destroyed
    // with the local pointer.
    passo(cte ? QStringLiteral("Erro ao Recuperar XML do Cte! ") : QStringLiteral("Erro ao importar XML"), [&] {
        if (geracao == Geracao::V1) {
            // Each window is kept under its own type until its key and callback are set, then
            // handed over as the common base.
            auto w = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos>(this);
            if (!cte)
                w->SetChaveNFe(chave.trimmed());
            // Once its invoice is saved the typed key is done with.
            w->AposGravacao = [this] { d->edt_ChaveAcesso->clear(); };
            janela = std::move(w);
        } else if (geracao == Geracao::V2) {
            auto w = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(this);
            // The file of a folder import goes to the backup folder once the invoice is saved.
            w->AposGravacao = [this] { moverXML(); };
            janela = std::move(w);
        } else {
            janela = std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(this);
        }
        // Every window saves under the dialog's company and checks CFOPs by its state.
        janela->CodigoEmpresa = d->codEmpresa.toDouble();
        janela->UfEmpresa = d->parametros.uf;
        if (geracao != Geracao::V1) {
            janela->nEspecie = especie;
            // The folder road passes the key searched for and the NFe road the one typed. A CT-e
            // chosen as a file has no typed key, so the window gets an empty one.
            janela->nChaveAcesso = pasta ? chave : cte ? QString() : chave;
        }
        // Company, state, species and key are filled in above, so they are in place before the
        // document is loaded and processed. Keep this order.
        janela->CarregaXML(texto.toUtf8());
        janela->ExecutaWS(especie);
    });
    return janela;
}

// An invoice of the document's own key, whatever road brought it; an NF-e's recipient
// in production and its supplier.
void TF_Dados_XML_Novo::confereDocumentoNovo(NucleoDePara& janela, bool cte)
{
    xml_import::DocumentoNovo documento;
    documento.empresa = d->codEmpresa.toDouble();
    // Reduced to digits for the comparison in the database. If the document yields no key, the
    // duplicate check is passed over.
    documento.chave = SomenteNumeros(janela.ChaveDoDocumento());
    documento.cte = cte;
    documento.producao = d->ambiente == QStringLiteral("1");
    documento.cnpjDestinatario = d->FCNPJDestinatario;
    // The rule stops before the supplier lookup for a CT-e, so no issuer is needed.
    documento.cnpjEmitente = cte ? QString() : janela.CNPJEmitente();
    // The window's own field is passed by reference, so the supplier code found goes straight into
    // the window that will save the invoice.
    if (const auto r = xml_import::confereDocumentoNovo(documento, janela.codigo_fornecedor))
        recusa(*r);
}

void TF_Dados_XML_Novo::moverXML()
{
    // A single file or a key from the server has nothing to move.
    if (!d->importacaoPasta || d->arquivoEncontrado.isEmpty())
        return;
    const QString origem = QDir(d->CaminhoChaveAcesso).filePath(d->arquivoEncontrado);
    const QString destino = QDir(d->CaminhoChaveAcessoBackup).filePath(d->arquivoEncontrado);
    // Lowered before the move, so a failure below is not tried again by another save of the same
    // window.
    d->importacaoPasta = false;
    // A file that is no longer there is not an error: the invoice is saved and nothing is left to
    // move.
    if (!QFileInfo(origem).isFile())
        return;
    // The file moves as it is, bytes untouched; one of that name in the backup folder is replaced.
    if (QFileInfo::exists(destino) && !QFile::remove(destino))
        throw db::Error(QStringLiteral("Não foi possível substituir o arquivo ") + destino + QStringLiteral("."));
    // Neither QFile::rename nor QFile::copy overwrites, which is why the old file was removed
    // above. If the rename fails, the file is copied and the original is deleted only after the
    // copy succeeded.
    if (!QFile::rename(origem, destino)) {
        if (!QFile::copy(origem, destino) || !QFile::remove(origem))
            throw db::Error(QStringLiteral("Não foi possível mover o arquivo ") + origem + QStringLiteral(" para ") + destino
                            + QStringLiteral("."));
    }
}

namespace xml_import {

void RegistraDialogoImportacao()
{
    // Only registers the opener; no dialog is created until a list window asks for one.
    RegistraDialogoImportacaoXml([](TF_Nota_Entrada_Novo& lista, double empresa) {
        // One dialog per list window, made on first use and owned by the list.
        auto* dialogo = lista.findChild<TF_Dados_XML_Novo*>(QStringLiteral("F_Dados_XML_Novo"), Qt::FindDirectChildrenOnly);
        // The search goes by object name, so it depends on the name the constructor passes to the
        // base form. If the two differed, each import would add another dialog to the list.
        if (!dialogo)
            dialogo = new TF_Dados_XML_Novo(&lista);
        // The constructor sets the global only once. With two list windows, reopening the first
        // one's dialog must point it back there.
        F_Dados_XML_Novo = dialogo;
        dialogo->ImportaXML(&lista, empresa);
    });
}

} // namespace xml_import
