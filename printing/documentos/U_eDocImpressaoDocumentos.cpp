/*
 * Offers the printing or previewing of the documents tied to a set of CT-e. A single query, opened
 * when the form shows, yields one row per document kind and CT-e, and its rows decide which check
 * boxes can be ticked. The click handler checks the ticks and the state of the CT-e, then sends
 * contracts and declarations through the model printing here and the other two kinds to callbacks
 * registered by the document manager. Showing, listing, checking and printing share that query's
 * cursor, so the form must have been shown before a run, and no walk over the rows may be nested
 * in another.
 */
#include "printing/documentos/U_eDocImpressaoDocumentos.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Render.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "printing/documentos/ImpressaoTexto.h"
#include "printing/documentos/ModeloDocumento.h"
#include "printing/documentos/ProcessadorTexto.h"
#include "shell/U_KORVA.h"
#include "shell/U_Preview.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;
using namespace documentos;

TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos = nullptr;

namespace {

// Being a function-local static, the set is built on first use, so a registration made during
// another unit's static initialisation still finds it ready.
DocumentosGerenciadorEDoc& documentosGerenciador()
{
    static DocumentosGerenciadorEDoc d;
    return d;
}

const QString kAdvertenciaDoc = QStringLiteral(".:: Advertência ::.");

// The documents of the CT-e under key 16: contracts of trips subcontracted to an outside
// carrier, declarations the service taker asks for, freight letters of those trips and the
// fuelling orders of the trips.
QString sqlDocumentos()
{
    // The caller has to fill key 16 before the form shows. With no rows under it the query is
    // empty and the four boxes stay disabled.
    const QString ctes = QStringLiteral("C.ID_CTE IN (SELECT K.NUMERO FROM korva.clausula_in K WHERE K.CHAVE = 16)");
    // A subcontracted carrier whose CPF_CNPJ is also the CGC of a row in empresa counts as inside
    // the group and gives no contract or freight letter. The condition names the alias ES, so an
    // arm using it must join entidade under that alias.
    const QString foraDoGrupo = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM korva_fis.empresa EM WHERE EM.CGC = ES.CPF_CNPJ)");
    // UNION ALL matches columns by position, so these go last and in the same order in each arm. A
    // column added here reaches the four arms at once.
    const QString colunasCte = QStringLiteral("C.ID_CTE, C.SITUACAO, C.FORMA_EMISSAO, C.NUMERO_DOCUMENTO");
    // The four-argument arg() replaces the markers in one pass, so a percent sign inside the user
    // group filter is not expanded again. That filter (%4) stands just in the two arms that join
    // modelo_documento as M. In the declarations arm the DECODE picks the service taker:
    // TOMADOR_PAPEL 0 gives the sender, 3 the addressee, and null or another value
    // ID_ENTIDADE_TOMADOR. The DISTINCT folds several fuelled trips of one CT-e into one row.
    return QStringLiteral(
               "SELECT * FROM (\n"
               "SELECT M.ID_MODELO_DOCUMENTO, 'CO' TIPO, M.NOME_ARQUIVO, M.MODELO, M.TIPO TIPO_DOCUMENTO, %1\n"
               "FROM korva_fis.cte C\n"
               "JOIN korva_fis.cte_viagem_pedido VP ON VP.ID_CTE = C.ID_CTE\n"
               "JOIN korva_fis.cte_viagem V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
               "JOIN korva_ven.entidade ES ON ES.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE\n"
               "JOIN korva_ven.transportadora T ON T.ID_ENTIDADE = ES.ID_ENTIDADE\n"
               "JOIN korva_ven.parametros PV ON PV.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "JOIN korva.modelo_documento M ON M.ID_MODELO_DOCUMENTO = PV.ID_MODELO_DOCUMENTO_CONTRATO\n"
               "WHERE %2 AND NVL(C.TIPO_CTE, 0) IN (0, 3) AND NVL(V.SUBCONTRATACAO, 0) = 1 AND %3 AND %4\n"
               "UNION ALL\n"
               "SELECT M.ID_MODELO_DOCUMENTO, 'DE' TIPO, M.NOME_ARQUIVO, M.MODELO, M.TIPO TIPO_DOCUMENTO, %1\n"
               "FROM korva_fis.cte C\n"
               "JOIN korva_ven.documentos_transportadora DT ON DT.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               " AND DT.ID_ENTIDADE = DECODE(C.TOMADOR_PAPEL, 0, C.ID_ENTIDADE_REMETENTE, 1, C.ID_ENTIDADE_EXPEDIDOR,\n"
               "     2, C.ID_ENTIDADE_RECEBEDOR, 3, C.ID_ENTIDADE_DESTINATARIO, C.ID_ENTIDADE_TOMADOR)\n"
               "JOIN korva.modelo_documento M ON M.ID_MODELO_DOCUMENTO = DT.ID_MODELO_DOCUMENTO\n"
               "WHERE %2 AND NVL(C.TIPO_CTE, 0) IN (0, 3) AND %4\n"
               "  AND NOT EXISTS (SELECT 1 FROM korva_fis.cte S WHERE S.ID_CTE_SUBSTITUIDO = C.ID_CTE)\n"
               "UNION ALL\n"
               "SELECT 0 ID_MODELO_DOCUMENTO, 'CA' TIPO, NULL NOME_ARQUIVO, NULL MODELO, NULL TIPO_DOCUMENTO, %1\n"
               "FROM korva_fis.cte C\n"
               "JOIN korva_fis.cte_carta_frete CF ON CF.ID_CTE = C.ID_CTE\n"
               "JOIN korva_fis.cte_viagem_pedido VP ON VP.ID_CTE = C.ID_CTE\n"
               "JOIN korva_fis.cte_viagem V ON V.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM\n"
               "JOIN korva_ven.entidade ES ON ES.ID_ENTIDADE = V.SUBCONTRATADO_ID_ENTIDADE\n"
               "WHERE %2 AND NVL(C.TIPO_CTE, 0) IN (0, 3) AND %3\n"
               "UNION ALL\n"
               // The template's type named: a DISTINCT arm settles its own columns' types,
               // and a server took the bare NULL for a text against the other arms' BLOB.
               "SELECT DISTINCT 0 ID_MODELO_DOCUMENTO, 'AB' TIPO, NULL NOME_ARQUIVO, CAST(NULL AS BLOB) MODELO, NULL TIPO_DOCUMENTO, %1\n"
               "FROM korva_fis.cte C\n"
               "JOIN korva_fis.cte_viagem_pedido VP ON VP.ID_CTE = C.ID_CTE\n"
               "WHERE %2 AND EXISTS (SELECT 1 FROM korva_fis.cte_viagem_abastecimento VA\n"
               "                     WHERE VA.ID_CTE_VIAGEM = VP.ID_CTE_VIAGEM)\n"
               ") X ORDER BY ID_CTE, TIPO")
        .arg(colunasCte, ctes, foraDoGrupo, filtroGrupoUsuario(QStringLiteral("M")));
}

} // namespace

// Replaces the whole set instead of merging, so a callback left empty here withdraws one
// registered earlier.
void RegistraDocumentosGerenciadorEDoc(DocumentosGerenciadorEDoc documentos)
{
    documentosGerenciador() = std::move(documentos);
}

// The reference is to the live set: a later registration changes what its holder sees.
const DocumentosGerenciadorEDoc& DocumentosGerenciadorRegistrados() { return documentosGerenciador(); }

struct TF_eDocImpressaoDocumentos::Private {
    ui::CheckBox* chkContrato = nullptr;
    ui::CheckBox* chkDeclaracao = nullptr;
    ui::CheckBox* chkCartaFrete = nullptr;
    ui::CheckBox* chkAbastecimento = nullptr;
    // Stays open from the show to the click. Whoever walks it moves the one shared cursor.
    db::Query ppQ_Reports;
    QString DiretorioTemp;
    // Models handled in the last run: one per report, and one per text model that yielded at least
    // one file, however many files it gave.
    int cont = 0;
    QStringList documentos;
    bool cancelado = false;   // the last run of the documents was cancelled by the user
    // Keeps the last report built; the next report row replaces it.
    std::unique_ptr<platform::report::Report> CurrentReport;

    // Gives null for an unknown TIPO, so a caller has to test the result.
    ui::CheckBox* caixa(const QString& tipo) const
    {
        if (tipo == u"CO")
            return chkContrato;
        if (tipo == u"DE")
            return chkDeclaracao;
        if (tipo == u"CA")
            return chkCartaFrete;
        if (tipo == u"AB")
            return chkAbastecimento;
        return nullptr;
    }
};

TF_eDocImpressaoDocumentos::TF_eDocImpressaoDocumentos(QWidget* owner)
    : TF_Print_Form5(owner, QStringLiteral("F_eDocImpressaoDocumentos")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Impressão de Documentos"));
    // The base's client area has its column layout already.
    auto* layout = static_cast<QVBoxLayout*>(Cliente()->layout());
    d->chkContrato = new ui::CheckBox(Cliente(), QStringLiteral("chkContrato"), QStringLiteral("Contrato Prestação Serviço"));
    d->chkDeclaracao = new ui::CheckBox(Cliente(), QStringLiteral("chkDeclaracao"), QStringLiteral("Declaração"));
    d->chkCartaFrete = new ui::CheckBox(Cliente(), QStringLiteral("chkCartaFrete"), QStringLiteral("Carta Frete"));
    d->chkAbastecimento = new ui::CheckBox(Cliente(), QStringLiteral("chkAbastecimento"), QStringLiteral("Abastecimento Viagem"));
    for (ui::CheckBox* c : {d->chkContrato, d->chkDeclaracao, d->chkCartaFrete, d->chkAbastecimento})
        layout->addWidget(c);
    layout->addStretch(1);
    // Sets the text only; the rows are read at each show, when key 16 is filled.
    d->ppQ_Reports.setSql(sqlDocumentos());
    resize(360, 200);
    OnShow = [this] { FormShowDocumentos(); };
    // The sender is passed on because B_VisualizaClick tells printing from previewing by it.
    EventoImprimeFilho = [this](QObject* s) { B_VisualizaClick(s); };
    finishCreate();
    d->DiretorioTemp = diretorioTemporario();
}

// Defaulted here, where Private is complete, as the unique_ptr needs in order to delete it.
TF_eDocImpressaoDocumentos::~TF_eDocImpressaoDocumentos() = default;

QStringList TF_eDocImpressaoDocumentos::documentosGerados() const { return d->documentos; }
int TF_eDocImpressaoDocumentos::cont() const { return d->cont; }

// Gives lines such as "CO 123", or an empty list while the query is closed. Although const, it
// leaves the shared cursor at the end, so it must not be called from inside a loop over the same
// rows.
QStringList TF_eDocImpressaoDocumentos::LinhasDocumentos() const
{
    QStringList r;
    db::Query& q = d->ppQ_Reports;
    if (!q.active())
        return r;
    for (q.first(); !q.eof(); q.next())
        r << q.fieldByName(QStringLiteral("TIPO")).asString() + u' ' + q.fieldByName(QStringLiteral("ID_CTE")).asString();
    return r;
}

void TF_eDocImpressaoDocumentos::FormShowDocumentos()
{
    // Closing first forces a fresh read, since key 16 may hold other CT-e than at the previous
    // show.
    d->ppQ_Reports.close();
    d->ppQ_Reports.open();
    // Boxes are cleared before the rows are walked, so a kind present at the last show but missing
    // now does not stay ticked. This also keeps a disabled box unticked, which imprimeModelos
    // relies on when it reads just the tick.
    for (ui::CheckBox* c : {d->chkContrato, d->chkDeclaracao, d->chkCartaFrete, d->chkAbastecimento}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    const DocumentosGerenciadorEDoc& g = documentosGerenciador();
    for (d->ppQ_Reports.first(); !d->ppQ_Reports.eof(); d->ppQ_Reports.next()) {
        const QString tipo = d->ppQ_Reports.fieldByName(QStringLiteral("TIPO")).asString();
        // The document manager's own prints wait for it to register them.
        if ((tipo == u"CA" && !g.imprimeCartaFrete) || (tipo == u"AB" && !g.previewAbastecimentoViagem))
            continue;
        if (ui::CheckBox* c = d->caixa(tipo)) {
            c->setEnabled(true);
            c->setChecked(true);
        }
    }
}

void TF_eDocImpressaoDocumentos::B_VisualizaClick(QObject* Sender)
{
    // Any sender other than the print button means a preview.
    const bool imprime = Sender == B_Imprime();
    const bool contrato = d->chkContrato->isChecked() && d->chkContrato->isEnabled();
    const bool declaracao = d->chkDeclaracao->isChecked() && d->chkDeclaracao->isEnabled();
    const bool carta = d->chkCartaFrete->isChecked() && d->chkCartaFrete->isEnabled();
    const bool abastecimento = d->chkAbastecimento->isChecked() && d->chkAbastecimento->isEnabled();
    if (!contrato && !declaracao && !carta && !abastecimento) {
        ui::dialogs().warning(QStringLiteral("É Necessário Informar um Tipo de Documento!"));
        // The abort has to leave the handler: no return follows it, and the run would otherwise go
        // on with nothing chosen.
        db::abort();
    }
    db::Query& q = d->ppQ_Reports;
    // The check covers every row, including kinds not ticked, and ends before anything is printed,
    // so one CT-e can stop the whole run. SITUACAO other than A with FORMA_EMISSAO 1 stops it; the
    // same SITUACAO with FORMA_EMISSAO 2 passes.
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("SITUACAO")).asString() != u"A"
            && q.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() == 1) {
            ui::dialogs().warning(QStringLiteral("O CT-e ") + q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString()
                                  + QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique."));
            db::abort();
        }
    }
    // Results describe one run, so they are reset only after the checks pass; a refused click
    // leaves those of the previous run.
    d->cont = 0;
    d->documentos.clear();
    d->cancelado = false;
    int impressos = 0;
    if (contrato || declaracao)
        impressos += imprimeModelos(imprime);
    // A cancelled run stops there: the freight letter and the fuelling sheet are not printed.
    if (d->cancelado)
        return;
    const DocumentosGerenciadorEDoc& g = documentosGerenciador();
    // Tested again because the registration may have changed since the show. The callback runs
    // once per click, not once per CT-e, and is told only whether to print.
    if (carta && g.imprimeCartaFrete) {
        g.imprimeCartaFrete(imprime);
        ++impressos;
    }
    if (abastecimento && g.previewAbastecimentoViagem) {
        g.previewAbastecimentoViagem(imprime);
        ++impressos;
    }
    // With nothing printed, for instance when each model failed, the closing message is left out;
    // a run with some failures still shows it.
    if (impressos > 0 && !d->cancelado)
        ui::dialogs().information(QStringLiteral("Processo Concluído!"), QStringLiteral(".:: Aviso ::."));
}

// Works in two stages. Report models (type R) are run row by row inside the loop, while the other
// models only generate files there, which are printed or opened together after it. Returns the
// reports plus the files handled without failure.
int TF_eDocImpressaoDocumentos::imprimeModelos(bool imprime)
{
    db::Query& q = d->ppQ_Reports;
    const bool contrato = d->chkContrato->isChecked();
    const bool declaracao = d->chkDeclaracao->isChecked();
    QStringList falhas;
    int relatorios = 0;
    for (q.first(); !q.eof(); q.next()) {
        const QString tipo = q.fieldByName(QStringLiteral("TIPO")).asString();
        if (!((tipo == u"CO" && contrato) || (tipo == u"DE" && declaracao)))
            continue;
        LinhaModelo m;
        m.id = q.fieldByName(QStringLiteral("ID_MODELO_DOCUMENTO")).asFloat();
        m.tipo = q.fieldByName(QStringLiteral("TIPO_DOCUMENTO")).asString();
        m.nomeArquivo = q.fieldByName(QStringLiteral("NOME_ARQUIVO")).asString();
        m.modelo = q.fieldByName(QStringLiteral("MODELO")).asBytes();
        const QString idCte = q.fieldByName(QStringLiteral("ID_CTE")).asString();
        // A row without a template is reported and skipped; the remaining rows still run.
        if (m.modelo.isEmpty()) {
            ui::dialogs().error(QStringLiteral("Problemas ao buscar o modelo. Verifique o cadastro de modelos!"));
            continue;
        }
        ConsultasModelo consultas(ConsultasModelo::Estilo::Transporte);
        // The key scope is created inside the try, so an exception destroys it, and ends its
        // transaction, before a handler opens its dialog. Each handler warns and lets the loop go
        // on to the next row.
        try {
            // Key 17 holds this CT-e for this run only: its rows are written in a transaction
            // of the run, rolled back at its end, so that another user printing at once neither
            // reads nor removes them (nor this run theirs).
            auto escopo = std::make_unique<EscopoChaves>();
            LimpaClausulaIn(17);
            InsereClausulaIn(17, q.fieldByName(QStringLiteral("ID_CTE")).asFloat());
            if (m.tipo == u"R") {
                // The template is the row's own MODELO.
                d->CurrentReport = std::make_unique<platform::report::Report>(platform::report::loadTemplate(m.modelo));
                // The report receives raw pointers to pipelines held by consultas, so it has to be
                // run before consultas goes out of scope at the end of this iteration.
                consultas.cria(m.id, true);
                for (ConsultaModelo& c : consultas.consultas())
                    d->CurrentReport->setPipeline(c.nome, c.pp.get());
                for (ConsultaModelo* c : consultas.mestres())
                    ConsultasModelo::abre(*c);
                ++d->cont;
                ++relatorios;
                if (imprime) {
                    platform::report::PrintOptions o;
                    o.jobName = QFileInfo(m.nomeArquivo).completeBaseName();
                    // Run while the key 17 rows still exist, then release the scope, then print:
                    // the finished document no longer needs the transaction, which so does not
                    // wait for the printer.
                    const platform::report::Document documento = d->CurrentReport->run();
                    escopo.reset();
                    platform::report::print(documento, o);
                } else {
                    // The preview shows the rows the queries read; no transaction stays open
                    // while the user looks at it.
                    escopo.reset();
                    TF_Preview preview(this);
                    preview.Execute(*d->CurrentReport);
                }
                continue;
            }
            ProcessadorTexto& p = processadorTexto();
            // Printing needs a converter, previewing a program that can open the file. Lacking it
            // skips this row only, so report models further on still come out.
            if (imprime ? !p.podeConverter() : !p.podeAbrir()) {
                escopo.reset();
                ui::dialogs().error(mensagemSemSoftware(), kAdvertenciaDoc);
                continue;
            }
            consultas.cria(m.id, false);
            // One document per model and master row, named after the model and the CT-e.
            const QFileInfo fi(m.nomeArquivo);
            // The CT-e keeps files of one model apart in the shared folder: "contrato.v2.docx" for
            // CT-e 123 becomes "contrato.v2-123.docx", and a name without extension becomes
            // "contrato-123".
            const QString nome = fi.completeBaseName() + u'-' + idCte
                + (fi.suffix().isEmpty() ? QString() : u'.' + fi.suffix());
            const QStringList docs = geraDocumentos(m, consultas, d->DiretorioTemp, nome, false);
            if (!docs.isEmpty())
                ++d->cont;
            d->documentos << docs;
        } catch (const FalhaDocumento& e) {
            ui::dialogs().warning(e.mensagem(), kAdvertenciaDoc);
        } catch (const db::Error& e) {
            ui::dialogs().warning(e.message(), kAdvertenciaDoc);
        } catch (const platform::report::Error& e) {
            ui::dialogs().warning(e.message(), kAdvertenciaDoc);
        }
    }
    // No text files were made, so the reports already run are the whole result.
    if (d->documentos.isEmpty())
        return relatorios;
    QStringList emPdf;
    // Filled inside the block and shown after it, so that the progress dialog is gone before the
    // messages open.
    QString cancelado;
    int tratados = 0;
    {
        // Many documents: a progress dialog whose "Cancelar" stops between two of them.
        ProgressoDocumentos andamento(this, caption(), imprime ? ProgressoDocumentos::Acao::Impressao : ProgressoDocumentos::Acao::Visualizacao,
                                      int(d->documentos.size()));
        // Only the opening path fills emPdf, so its warning below cannot appear when printing.
        falhas = imprime ? imprimeDocumentos(d->documentos, QString(), 1, &andamento) : abreDocumentos(d->documentos, &emPdf, &andamento);
        tratados = andamento.tratados();
        if (andamento.cancelado())
            cancelado = andamento.mensagemCancelado(int(falhas.size()));
    }
    if (!emPdf.isEmpty())
        ui::dialogs().warning(mensagemEmPdf(emPdf), kAdvertenciaDoc);
    if (!falhas.isEmpty())
        ui::dialogs().warning(mensagemFalhas(falhas, imprime), kAdvertenciaDoc);
    if (!cancelado.isEmpty()) {
        // Said here with how many were done; the run says no "Processo Concluído!".
        ui::dialogs().information(cancelado, QStringLiteral(".:: Aviso ::."));
        // Tells B_VisualizaClick to stop before the registered callbacks.
        d->cancelado = true;
    }
    // With 2 reports, 5 files handled and 1 failure the result is 2 + (5 - 1) = 6. The max keeps
    // the file part from going negative should the failures outnumber the files handled.
    return relatorios + std::max(0, tratados - int(falhas.size()));
}
