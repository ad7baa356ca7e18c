/*
 * Lists, opens and edits the files attached to an incoming invoice, with the files of its payable
 * titles shown beside them for reading. One query feeds the grid; its TIPO column tells the two
 * sources apart and decides both which table a file is read from and whether the row may be
 * changed. The tab object sets up the query when it is built, makes its controls then or at the
 * first show, and reopens the query on show. Changes go through the attachment dialog after a
 * header still being edited is saved, while a clicked file name is written to the temporary folder
 * and handed to the opener.
 */
#include "incoming_invoice/documentos/NotaEntradaAnexos.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/documentos/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QSaveFile>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Dataset;

namespace nota_entrada {

// Reduces a stored name to a bare file name: the part after the last slash of either kind, with
// control and forbidden characters turned into "_". For example, "docs\.nota:1.pdf" becomes
// ".nota_1.pdf" and then, without its leading dot, "nota_1.pdf".
QString NomeSeguroAnexo(const QString& NomeArmazenado)
{
    QString nome = NomeArmazenado;
    // Both separators must be one kind before the cut below, since a name stored with backslashes
    // would otherwise keep its folders.
    nome.replace(u'\\', u'/');
    nome = nome.mid(nome.lastIndexOf(u'/') + 1);
    static const QString proibidos = QStringLiteral("\"*:<>?|");
    for (QChar& c : nome)
        if (c.category() == QChar::Other_Control || proibidos.contains(c)) c = u'_';
    // Leading dots and blanks are skipped together, so a name such as ".." is used up entirely and
    // ends as "anexo".
    int inicio = 0;
    while (inicio < nome.size() && (nome.at(inicio) == u'.' || nome.at(inicio).isSpace())) ++inicio;
    // The trim comes after the cut because cutting at 200 characters can leave a blank at the end.
    nome = nome.mid(inicio).left(200).trimmed();
    return nome.isEmpty() ? QStringLiteral("anexo") : nome;
}

// Writes the content under the cleaned name in Pasta and returns the full path; an existing file
// of that name is replaced. QSaveFile writes to a temporary file and puts it in place only at
// commit(), so a failure in any step of the chain below raises the error without leaving a
// half-written file under the final name.
QString GravaAnexoTemporario(const QString& Pasta, const QString& Nome, const QByteArray& Conteudo)
{
    const QString caminho = QDir(Pasta).filePath(NomeSeguroAnexo(Nome));
    QSaveFile f(caminho);
    // The rights are set on the temporary file, so the name never carries other rights
    // (an execute right an earlier file of that name had) while it is in place.
    const auto soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(soDono) || f.write(Conteudo) != Conteudo.size() || !f.commit())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(caminho, f.errorString()));
    QFile::setPermissions(caminho, soDono);
    return caminho;
}

namespace {
// Holds the one opener AbreAnexo uses, created on first call with AbreArquivo as the default. It
// returns a reference so that AbridorAnexoTemporario can exchange the function in place.
AbridorAnexo& abridor()
{
    static AbridorAnexo a = [](const QString& arquivo) { return AbreArquivo(arquivo); };
    return a;
}
} // namespace

// Replaces the opener for the lifetime of this object and keeps the former one for the destructor
// to put back. Nested objects must therefore end in reverse order of creation, or an older opener
// would be restored over a newer one.
AbridorAnexoTemporario::AbridorAnexoTemporario(AbridorAnexo novo) : m_anterior(std::move(abridor()))
{
    abridor() = std::move(novo);
}

AbridorAnexoTemporario::~AbridorAnexoTemporario()
{
    abridor() = std::move(m_anterior);
}

// Loads the file by its key, writes it to the temporary folder and returns the path. "N" reads the
// invoice's attachments and any other Tipo those of payable titles, so the key has to come from
// the same row as the type. A key without a row raises an error before anything is written.
QString AbreAnexo(const QString& Tipo, double IdAnexo)
{
    const bool daNota = Tipo == QLatin1String("N");
    db::Query q(daNota ? QStringLiteral("SELECT nome_arquivo, arquivo FROM korva_mat.nota_entrada_anexos WHERE id_nota_entrada_anexos = :ID")
                       : QStringLiteral("SELECT nome_arquivo, arquivo FROM korva_fin.titulo_pagar_anexos WHERE id_titulo_pagar_anexos = :ID"));
    q.paramByName(QStringLiteral("ID")).setAsFloat(IdAnexo);
    q.open();
    if (q.isEmpty()) throw db::Error(QStringLiteral("Anexo não encontrado!"));
    const QString caminho = GravaAnexoTemporario(QDir::tempPath(), q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString(),
                                                 q.fieldByName(QStringLiteral("ARQUIVO")).asBytes());
    // An empty opener is allowed: the file is still written and its path returned, but nothing
    // opens it.
    if (abridor()) abridor()(caminho);
    return caminho;
}

namespace {

// The invoice's own attachments and those of its payable titles: titles of the invoice when
// it offsets none through korva_mat.vencimentos_nota and they are in no settlement, titles
// it offsets, and titles paid in a settlement of the invoice.
const char* const SqlAnexos = R"(SELECT CAST('N' AS VARCHAR2(1)) TIPO, CAST('Nota Entrada' AS VARCHAR2(300)) ORIGEM, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO, A.DESCRICAO, A.NOME_ARQUIVO,
       A.ID_NOTA_ENTRADA_ANEXOS, A.SEQUENCIAL_NOTA_ENTRADA
  FROM korva_mat.nota_entrada_anexos A
 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título - ' || T.NUMERO_TITULO, X.ID_TITULO_PAGAR_ANEXOS, X.DESCRICAO, X.NOME_ARQUIVO, NULL, NULL
  FROM korva_fin.titulo_pagar_anexos X JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
   AND NOT EXISTS (SELECT 1 FROM korva_mat.vencimentos_nota V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)
   AND NOT EXISTS (SELECT 1 FROM korva_pec.acerto_forma_pagamento F WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
UNION ALL
SELECT 'T', 'Título - ' || T.NUMERO_TITULO, X.ID_TITULO_PAGAR_ANEXOS, X.DESCRICAO, X.NOME_ARQUIVO, NULL, NULL
  FROM korva_fin.titulo_pagar_anexos X JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR
  JOIN korva_mat.vencimentos_nota V ON V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
 WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
UNION ALL
SELECT 'T', 'Título - ' || T.NUMERO_TITULO, X.ID_TITULO_PAGAR_ANEXOS, X.DESCRICAO, X.NOME_ARQUIVO, NULL, NULL
  FROM korva_fin.titulo_pagar_anexos X JOIN korva_fin.titulo_pagar T ON T.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR
  JOIN korva_pec.acerto_forma_pagamento F ON F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR
  JOIN korva_pec.acerto_nota_fiscal N ON N.ID_ACERTO = F.ID_ACERTO
 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
 ORDER BY 1, 3)";

} // namespace

} // namespace nota_entrada

void AbaAnexos::Registra() { RegistraAbaUmaVez<AbaAnexos>(); }

// Finds the tab belonging to an editor through the register that the constructor enters and the
// destructor leaves.
AbaAnexos* AbaAnexos::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<AbaAnexos>::Do(e); }

AbaAnexos::AbaAnexos(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e), m_semTela(nota_entrada::ConstruindoSemTela())
{
    AbasPorEditor<AbaAnexos>::Entra(e, this);
    Q_NotaEntradaAnexos.setSql(QString::fromUtf8(nota_entrada::SqlAnexos));
    // With cached updates, posted changes stay in the dataset until they are applied, and the
    // three statements below then write them. They are needed because the query is a UNION over
    // several tables and only the invoice's own attachments are to be written.
    Q_NotaEntradaAnexos.setCachedUpdates(true);
    // The file's bytes are not part of this statement or of the UPDATE below; both carry only the
    // key, the invoice, the description and the file name.
    UPD_NotaEntradaAnexos.insertSQL().setText(QStringLiteral(
        "INSERT INTO korva_mat.nota_entrada_anexos (id_nota_entrada_anexos, sequencial_nota_entrada, descricao, nome_arquivo)"
        " VALUES (:ID_NOTA_ENTRADA_ANEXOS, :SEQUENCIAL_NOTA_ENTRADA, :DESCRICAO, :NOME_ARQUIVO)"));
    // The row is found by its old key because the SET list writes the key as well. Rows of payable
    // titles have NULL in ID_NOTA_ENTRADA_ANEXOS, so neither this statement nor the DELETE can
    // match them.
    UPD_NotaEntradaAnexos.modifySQL().setText(QStringLiteral(
        "UPDATE korva_mat.nota_entrada_anexos SET id_nota_entrada_anexos = :ID_NOTA_ENTRADA_ANEXOS,"
        " sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA, descricao = :DESCRICAO, nome_arquivo = :NOME_ARQUIVO"
        " WHERE id_nota_entrada_anexos = :OLD_ID_NOTA_ENTRADA_ANEXOS"));
    UPD_NotaEntradaAnexos.deleteSQL().setText(QStringLiteral(
        "DELETE FROM korva_mat.nota_entrada_anexos WHERE id_nota_entrada_anexos = :OLD_ID_NOTA_ENTRADA_ANEXOS"));
    Q_NotaEntradaAnexos.setUpdateObject(&UPD_NotaEntradaAnexos);
    // These handlers can run before the controls exist, which is why the scroll handler tests its
    // button first.
    Q_NotaEntradaAnexos.afterScroll = [this](Dataset&) { Q_NotaEntradaAnexosAfterScroll(); };
    Q_NotaEntradaAnexos.afterInsert = [this](Dataset&) { Q_NotaEntradaAnexosAfterInsert(); };
    Q_NotaEntradaAnexos.beforePost = [this](Dataset&) { Q_NotaEntradaAnexosBeforePost(); };
    // An editor nobody sees gets the tab's buttons, grid and dialog at its first show.
    if (!m_semTela)
        Monta();
}

// Builds the buttons, grid, dialog and menu once. Both the constructor and FormShow may call it,
// and the first button serves as the mark that the work is done.
void AbaAnexos::Monta()
{
    if (B_AdicionaAnexos)
        return;
    TF_Nota_Entrada_Detalhe_Novo& e = m_e;
    QWidget* aba = e.component<platform::ui::TabSheet>("tabAnexos");
    auto* barra = new QHBoxLayout;
    B_AdicionaAnexos = new ui::SpeedButton(aba, QStringLiteral("B_AdicionaAnexos"), QStringLiteral("Adiciona Anexo"));
    B_ModificaAnexos = new ui::SpeedButton(aba, QStringLiteral("B_ModificaAnexos"), QStringLiteral("Modifica Anexo"));
    B_ExcluiAnexos = new ui::SpeedButton(aba, QStringLiteral("B_ExcluiAnexos"), QStringLiteral("Exclui Anexo"));
    for (QWidget* w : std::initializer_list<QWidget*>{B_AdicionaAnexos, B_ModificaAnexos, B_ExcluiAnexos}) barra->addWidget(w);
    barra->addStretch();
    // The cast relies on the tab page having a box layout. The button bar is added before the grid
    // so that it stands above it.
    static_cast<QBoxLayout*>(aba->layout())->addLayout(barra);
    view_Anexos = new ui::Grid(aba, QStringLiteral("view_Anexos"));
    view_Anexos->setDataSource(&DS_NotaEntradaAnexos);
    view_Anexos->setReadOnly(true);
    view_Anexos->addColumn(QStringLiteral("ORIGEM"), QStringLiteral("Origem"));
    view_Anexos->addColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"));
    // The link works on title rows too, since opening a file does not depend on the change
    // buttons.
    auto* arquivo = view_Anexos->addColumn(QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"), ui::GridColumn::Hyperlink);
    arquivo->onHyperlinkClick = [this](ui::GridColumn&) { view_AnexosArquivoClick(); };
    view_Anexos->onDblClick = [this] { if (B_ModificaAnexos->isEnabled()) B_ModificaAnexosClick(); };
    aba->layout()->addWidget(view_Anexos);

    F_Nota_Entrada_Detalhe_Anexos_Novo = new TF_Nota_Entrada_Detalhe_Anexos_Novo(&e, &DS_NotaEntradaAnexos);

    // The grid's menu and its keys act on this grid alone.
    MenuDaGrade(e, view_Anexos, "PopupAnexos",
                {{"AdicionaAnexo1", "Adiciona", QKeySequence(Qt::Key_Insert), B_AdicionaAnexos},
                 {"ModificaAnexo1", "Modifica", QKeySequence(Qt::ALT | Qt::Key_Return), B_ModificaAnexos},
                 {"ExcluiAnexo1", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), B_ExcluiAnexos}});
    AoClicar(B_AdicionaAnexos, aba, [this] { B_AdicionaAnexosClick(); });
    AoClicar(B_ModificaAnexos, aba, [this] { B_ModificaAnexosClick(); });
    AoClicar(B_ExcluiAnexos, aba, [this] { B_ExcluiAnexosClick(); });
}

AbaAnexos::~AbaAnexos()
{
    AbasPorEditor<AbaAnexos>::Sai(m_e);
}

// Tells whether the invoice still accepts changes: false without a header or in situation "F", "C"
// or "R", and true for every other value, an empty one included.
bool AbaAnexos::notaAberta() const
{
    Dataset* h = m_e.Cabecalho();
    if (!h) return false;
    const QString s = h->fieldByName(QStringLiteral("SITUACAO")).asString();
    return s != QLatin1String("F") && s != QLatin1String("C") && s != QLatin1String("R");
}

// Reloads the list for the header's current invoice, using key 0 when the editor has no header.
// The query is closed first so that the new parameter takes effect, and the final call sets the
// buttons even when the list comes back empty.
void AbaAnexos::AbreAnexos()
{
    Q_NotaEntradaAnexos.close();
    Dataset* h = m_e.Cabecalho();
    Q_NotaEntradaAnexos.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsFloat(h ? h->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat() : 0);
    Q_NotaEntradaAnexos.open();
    Q_NotaEntradaAnexosAfterScroll();
}

// An editor working unseen stops here, so it neither builds controls nor runs the query. For a
// shown one the controls come first, because opening the list sets the state of its buttons.
void AbaAnexos::FormShow()
{
    if (nota_entrada::SemTela(m_e, m_semTela)) return;
    Monta();
    AbreAnexos();
}

// Works out the buttons again when this tab becomes the active page, as the invoice's situation
// may have changed while another tab was in front.
void AbaAnexos::PageControl1Change()
{
    if (m_e.component<platform::ui::PageControl>("PageControl1") && m_e.component<platform::ui::PageControl>("PageControl1")->activePage() == m_e.component<platform::ui::TabSheet>("tabAnexos")) Q_NotaEntradaAnexosAfterScroll();
}

// Sets all three buttons alike, then lets the current row narrow the result. With Ativa true on a
// title's row of an open invoice, adding stays on while modifying and deleting go off again.
void AbaAnexos::ativaDesativaTela(bool Ativa)
{
    if (!B_AdicionaAnexos) return;
    for (QWidget* b : std::initializer_list<QWidget*>{B_AdicionaAnexos, B_ModificaAnexos, B_ExcluiAnexos}) b->setEnabled(Ativa);
    if (Ativa) Q_NotaEntradaAnexosAfterScroll();
}

// Allows modifying and deleting only on a row of type "N"; an empty or closed list turns both off.
// When the invoice is not open it returns early and leaves the buttons as ativaDesativaTela set
// them.
void AbaAnexos::Q_NotaEntradaAnexosAfterScroll()
{
    if (!B_ModificaAnexos || !notaAberta()) return;
    const bool propria = Q_NotaEntradaAnexos.active() && !Q_NotaEntradaAnexos.isEmpty()
                         && Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString() == QLatin1String("N");
    B_ModificaAnexos->setEnabled(propria);
    B_ExcluiAnexos->setEnabled(propria);
}

// Fills a new row with what the query would return for it: the key from the sequence goes into
// both ID columns, and TIPO "N" makes the scroll handler treat it as the invoice's own. The editor
// must have a header by now, since its key links the file to the invoice.
void AbaAnexos::Q_NotaEntradaAnexosAfterInsert()
{
    const double id = ProximoSequencial(QStringLiteral("korva_mat.SQ_NOTA_ENTRADA_ANEXOS"));
    Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS")).setAsFloat(id);
    Q_NotaEntradaAnexos.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))
        .setAsFloat(m_e.Cabecalho()->fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat());
    Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("N"));
    Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("Nota Entrada"));
    Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_ANEXO")).setAsFloat(id);
}

// Stops the post when the file name or the description is missing, blanks counting as missing. The
// file is checked first, so with both absent only that message appears.
void AbaAnexos::Q_NotaEntradaAnexosBeforePost()
{
    if (Q_NotaEntradaAnexos.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique."));
        db::abort();
    }
    if (Q_NotaEntradaAnexos.fieldByName(QStringLiteral("DESCRICAO")).asString().trimmed().isEmpty()) {
        ui::dialogs().error(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique."));
        db::abort();
    }
}

void AbaAnexos::salvaCabecalho()
{
    // A header in browse is an invoice saved already (a new one is in insert): its files take
    // its key as it is, and saving it again would run the invoice's checks and its change right
    // only to attach a file.
    Dataset* h = m_e.Cabecalho();
    if (h && h->isEditing()) SalvaCabecalho(m_e, *h);
}

// The button's state is tested here as well as on screen, so a direct call obeys the same rule as
// a click. The header is saved before the dialog opens so that a new invoice is stored before a
// file refers to its key.
void AbaAnexos::B_AdicionaAnexosClick()
{
    if (!B_AdicionaAnexos || !B_AdicionaAnexos->isEnabled()) return;
    salvaCabecalho();
    F_Nota_Entrada_Detalhe_Anexos_Novo->NovoRegistro(Q_NotaEntradaAnexos);
}

void AbaAnexos::B_ModificaAnexosClick()
{
    if (!B_ModificaAnexos || !B_ModificaAnexos->isEnabled() || Q_NotaEntradaAnexos.isEmpty()) return;
    salvaCabecalho();
    F_Nota_Entrada_Detalhe_Anexos_Novo->AlteraRegistro(Q_NotaEntradaAnexos);
}

// Deleting follows the same order as adding and modifying: the pending header is saved first, then
// the dialog takes over the current row.
void AbaAnexos::B_ExcluiAnexosClick()
{
    if (!B_ExcluiAnexos || !B_ExcluiAnexos->isEnabled() || Q_NotaEntradaAnexos.isEmpty()) return;
    salvaCabecalho();
    F_Nota_Entrada_Detalhe_Anexos_Novo->ExcluiRegistro(Q_NotaEntradaAnexos);
}

// Passes ID_ANEXO together with TIPO because the two tables number their files separately, and the
// key alone would not say which one to read.
void AbaAnexos::view_AnexosArquivoClick()
{
    if (!Q_NotaEntradaAnexos.active() || Q_NotaEntradaAnexos.isEmpty()) return;
    nota_entrada::AbreAnexo(Q_NotaEntradaAnexos.fieldByName(QStringLiteral("TIPO")).asString(),
                            Q_NotaEntradaAnexos.fieldByName(QStringLiteral("ID_ANEXO")).asFloat());
}
