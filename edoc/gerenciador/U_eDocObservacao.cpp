/*
 * Edits the observation text behind one fiscal document and can write it to a whole selection. An
 * opening method binds one id, and a four-part query returns the text with a TIPO that tells which
 * table it came from. That TIPO later picks the writer, which pairs an UPDATE with the matching
 * selection supplied by the manager window. An opening method must therefore run before saving,
 * since without a loaded row there is no TIPO and nothing is written. The shared writer handles
 * the question, the transaction and the errors, and its result decides whether the dialog closes.
 */
#include "edoc/gerenciador/U_eDocObservacao.h"

#include "shell/C_Comum.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QTextCursor>
#include <QVBoxLayout>

namespace db = platform::db;
namespace ui = platform::ui;

TF_eDocObservacao* F_eDocObservacao = nullptr;

namespace {

// One observation per kind of document behind an NF-e or a CT-e; the id not given binds NULL.
const QString kSqlObservacoesEdoc = QStringLiteral(
    "SELECT /*30823*/ 'ne' TIPO, NE.OBSERVACOES_ADICIONAIS OBSERVACOES, NE.ID_NOTA_FISCAL ID_DOCUMENTO"
    "  FROM KORVA_MAT.NOTA_ENTRADA NE WHERE NE.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
    " UNION ALL SELECT 'ns' TIPO, NS.OBSERVACOES_CORPO OBSERVACOES, NS.ID_NOTA_FISCAL ID_DOCUMENTO"
    "  FROM KORVA_MAT.NOTA_SAIDA NS WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL"
    " UNION ALL SELECT 'ct' TIPO, C.OBSERVACOES_GERAIS OBSERVACOES, C.ID_CTE ID_DOCUMENTO"
    "  FROM KORVA_FIS.CTE C WHERE C.ID_CTE = :ID_CTE"
    " UNION ALL SELECT 'mdf' TIPO, M.INFORMACAO_COMPLEMENTAR OBSERVACOES, M.ID_MDFE ID_DOCUMENTO"
    "  FROM KORVA_FIS.MDFE M WHERE M.ID_MDFE = :ID_MDFE");

// The statement and the question of each writer.
struct EscritorObservacao {
    // Takes the text first and the id second, the order in which grava() supplies the values.
    const char* sql;
    // Column of the selection dataset, not of the updated table, from which the id of each row is
    // read.
    const char* campoId;
    // Shown only when more than one document is selected; grava() appends the request for
    // confirmation.
    const char* pergunta;
};

// Incoming and outgoing invoices are both found by ID_NOTA_FISCAL and differ in table and column,
// so the two writers must not be swapped.
const EscritorObservacao kObservacaoEntrada{
    "UPDATE KORVA_MAT.NOTA_ENTRADA SET OBSERVACOES_ADICIONAIS = :observacoes WHERE ID_NOTA_FISCAL = :id", "ID_NOTA_FISCAL",
    "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s selecionadas."};
const EscritorObservacao kObservacaoSaida{
    "UPDATE KORVA_MAT.NOTA_SAIDA SET OBSERVACOES_CORPO = :observacoes WHERE ID_NOTA_FISCAL = :id", "ID_NOTA_FISCAL",
    "Atenção! Existe mais de uma NFe selecionada. Esta observação será aplicada em todas NFe´s selecionadas."};
const EscritorObservacao kObservacaoCTe{
    "UPDATE KORVA_FIS.CTE SET OBSERVACOES_GERAIS = :observacoes WHERE ID_CTE = :id", "ID_CTE",
    "Atenção! Existe mais de uma CTe selecionada. Esta observação será aplicada em todas CTe´s selecionadas."};
// The additional information the next TX2 of the manifest carries.
const EscritorObservacao kObservacaoMDFe{
    "UPDATE KORVA_FIS.MDFE SET INFORMACAO_COMPLEMENTAR = :observacoes WHERE ID_MDFE = :id", "ID_MDFE",
    "Atenção! Existe mais de uma MDFe selecionada. Esta observação será aplicada em todas MDFe´s selecionadas."};

} // namespace

// State of the dialog: the selections it may write to, the loaded observation and the controls.
struct TF_eDocObservacao::Private {
    SelecoesObservacao gerenciador;
    db::Query Q_Observacoes{kSqlObservacoesEdoc};
    ui::SpeedButton* B_Grava = nullptr;
    ui::Memo* DBMemo1 = nullptr;
    // True only after abreNFe, or before any opening. FormShow uses it to decide whether the
    // cancelled-invoice test applies.
    bool porNFe = true;

    // Loads the text for one id, the others being passed as 0. With abre(0, 57), ID_CTE is bound
    // to 57 and the other two are NULL; a comparison with NULL never holds in SQL, so only the
    // CT-e part of the union can return a row.
    void abre(double idNota, double idCte, double idMdfe = 0)
    {
        Q_Observacoes.close();
        for (auto [nome, valor] : {std::pair{QStringLiteral("ID_NOTA_FISCAL"), idNota}, std::pair{QStringLiteral("ID_CTE"), idCte},
                                   std::pair{QStringLiteral("ID_MDFE"), idMdfe}}) {
            // Clearing matters when the dialog is opened again: an id left from the previous
            // document would bring its row back too.
            if (valor > 0)
                Q_Observacoes.paramByName(nome).setAsFloat(valor);
            else
                Q_Observacoes.paramByName(nome).clear();
        }
        Q_Observacoes.open();
        // Without a row the memo is emptied, so the text of an earlier document does not stay on
        // screen.
        DBMemo1->setPlainText(Q_Observacoes.isEmpty() ? QString()
                                                      : Q_Observacoes.fieldByName(QStringLiteral("OBSERVACOES")).asString());
    }
    // The memo's lines, each followed by CR LF, as the invoices keep their texts.
    QString texto() const
    {
        // The last line gets its CR LF too: the lines "a" and "b" become "a\r\nb\r\n".
        QString t;
        for (const QString& l : DBMemo1->lines())
            t += l + QStringLiteral("\r\n");
        return t;
    }
    bool grava(const EscritorObservacao& e, db::Query& selecao, bool nfe);
};

// Writes the memo's text to every row of selecao with the statement in e. True lets the dialog
// close, which includes an empty selection and a refused question; false is returned only after an
// error has been shown. The cursor of selecao is moved and not put back.
bool TF_eDocObservacao::Private::grava(const EscritorObservacao& e, db::Query& selecao, bool nfe)
{
    if (!selecao.active() || selecao.isEmpty())
        return true;
    if (nfe)
        selecao.last();   // the whole selection counted
    selecao.first();
    // No is passed as the default answer, and anything other than Yes counts as a refusal.
    if (selecao.recordCount() > 1
        && ui::dialogs().message(ui::MsgKind::Warning, QString::fromUtf8(e.pergunta) + QStringLiteral("\rCofirma a operação?"),
                                 ui::Buttons::YesNo, QStringLiteral("Atenção"), ui::ModalResult::No)
               != ui::ModalResult::Yes)
        return true;   // declined: nothing written, the dialog closes
    // Read once before the loop, so all the documents receive the same text.
    const QString observacoes = texto();
    try {
        // One transaction covers the loop, and commit() is reached only when every UPDATE has
        // succeeded. An exception on the third of five rows skips the commit for the first two as
        // well.
        db::TransactionIfNone tx(*db::Database::byAlias(QStringLiteral("Data_Base")));
        for (selecao.first(); !selecao.eof(); selecao.next())
            db::mainConnection().execute(QString::fromUtf8(e.sql),
                                         {observacoes, selecao.fieldByName(QString::fromLatin1(e.campoId)).asFloat()});
        tx.commit();
        return true;
    } catch (const db::Abort&) {
        // Abort goes on to the caller without an error box; this handler has to come before the
        // general one to keep it that way.
        throw;
    } catch (const std::exception& erro) {
        ui::dialogs().error(QStringLiteral("Problemas ao gravar Observações!\r") + QString::fromUtf8(erro.what()));
        return false;
    }
}

// The base class reads gerenciador.janela before the body moves the whole structure into d, so
// both see the same window.
TF_eDocObservacao::TF_eDocObservacao(SelecoesObservacao gerenciador)
    : TF_Single_Form5(gerenciador.janela, QStringLiteral("F_eDocObservacao")), d(std::make_unique<Private>())
{
    d->gerenciador = std::move(gerenciador);
    setCaption(QStringLiteral("Observações"));
    resize(520, 300);
    d->B_Grava = BotaoBarra(barra(), QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava as observações"));
    AoClicar(d->B_Grava, this, [this] { B_GravaClick(); });
    d->DBMemo1 = new ui::Memo(barra().Cliente, QStringLiteral("DBMemo1"));
    d->DBMemo1->setMaxLength(2000);
    barra().Cliente->layout()->addWidget(d->DBMemo1);
    OnShow = [this] { FormShow(); };
    finishCreate();
}

TF_eDocObservacao::~TF_eDocObservacao()
{
    // Clears the global only if it points to this dialog, so destroying a second instance does not
    // disturb the registered one.
    if (F_eDocObservacao == this)
        F_eDocObservacao = nullptr;
}

void TF_eDocObservacao::abreNFe(double id_nota_fiscal)
{
    d->porNFe = true;
    d->abre(id_nota_fiscal, 0);
}

void TF_eDocObservacao::abreCTe(double id_cte)
{
    d->porNFe = false;
    d->abre(0, id_cte);
}

void TF_eDocObservacao::abreMDFe(double id_mdfe)
{
    d->porNFe = false;
    d->abre(0, 0, id_mdfe);
}

QString TF_eDocObservacao::tipo() const
{
    return d->Q_Observacoes.active() && !d->Q_Observacoes.isEmpty() ? d->Q_Observacoes.fieldByName(QStringLiteral("TIPO")).asString()
                                                                   : QString();
}

// Sets the dialog to read-only or editable each time it is shown. The situation comes from the
// current row of the window's NF-e selection, not from the observation query.
void TF_eDocObservacao::FormShow()
{
    TF_Single_Form5::FormShow();
    // A cancelled NF-e keeps the text it was authorised with.
    bool cancelada = false;
    // The selection function is tested first because calling an empty std::function throws.
    if (d->porNFe && d->gerenciador.nfe) {
        db::Query& notas = d->gerenciador.nfe();
        cancelada = notas.active() && !notas.isEmpty()
                    && notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("C");
    }
    d->DBMemo1->setReadOnly(cancelada);
    d->B_Grava->setEnabled(!cancelada);
    // Puts the cursor after the existing text, so that typing adds to it.
    d->DBMemo1->moveCursor(QTextCursor::End);
}

void TF_eDocObservacao::B_GravaClick()
{
    // A failed write keeps the dialog and the typed text.
    if (gravaObservacoes())
        closeForm();
}

// Chooses the writer from the TIPO of the loaded row rather than from the method that opened the
// dialog, because an NF-e id may lead to an incoming or an outgoing invoice.
bool TF_eDocObservacao::gravaObservacoes()
{
    // The selections belong to the manager window; without one, nothing is written and the dialog
    // stays open.
    if (!d->gerenciador.janela)
        return false;
    const QString t = tipo();
    if (t == QLatin1String("ct"))
        return gravarObservacaoCTe(d->gerenciador.cte());
    // A manifest's text goes to the ticked manifests, not to the (empty) NF-e selection.
    if (t == QLatin1String("mdf"))
        return gravarObservacaoMDFe(d->gerenciador.mdfe());
    if (t == QLatin1String("ne"))
        return gravarObservacaoEntrada(d->gerenciador.nfe());
    if (t == QLatin1String("ns"))
        return gravarObservacaoSaida(d->gerenciador.nfe());
    // Reached when the query returned no row, so there is no table to update.
    ui::dialogs().warning(QStringLiteral("O documento selecionado não possui nota fiscal para gravar as observações!"));
    return false;
}

bool TF_eDocObservacao::gravarObservacaoEntrada(db::Query& notas)
{
    return d->grava(kObservacaoEntrada, notas, true);
}

bool TF_eDocObservacao::gravarObservacaoSaida(db::Query& notas)
{
    return d->grava(kObservacaoSaida, notas, true);
}

bool TF_eDocObservacao::gravarObservacaoCTe(db::Query& ctes)
{
    return d->grava(kObservacaoCTe, ctes, false);
}

// Passes true although these are manifests: in grava() the flag only makes the selection run to
// its end before it is counted.
bool TF_eDocObservacao::gravarObservacaoMDFe(db::Query& manifestos)
{
    return d->grava(kObservacaoMDFe, manifestos, true);
}
