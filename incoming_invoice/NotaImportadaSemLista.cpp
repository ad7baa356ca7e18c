/*
 * Gives an import that runs without the list window the same query of invoices and, on demand, an
 * invoice editor bound to it. The constructor wires the query with the list's statement and its
 * steps around a post, then puts the object in a global pointer that DestinoDaImportacao reads
 * when no list window is open. Before a post the checks take the state of the editor, if one has
 * been built by then, and after it the saved header is locked in that editor. The destructor
 * undoes the registration, so nested objects have to die in reverse order of creation.
 */
#include "incoming_invoice/NotaImportadaSemLista.h"

#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/EditorSemTela.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/NotaEntradaPesquisa.h"
#include "incoming_invoice/NotaEntradaRegistro.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"

#include "shell/C_DetailGrid2.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

using namespace platform;

namespace nota_entrada {

namespace {

NotaSemLista* notaSemListaViva = nullptr;

} // namespace

struct NotaSemLista::Private {
    db::Query Q_Nota_Entrada;
    db::UpdateSql Upd_Nota_Entrada;
    db::DataSource DS_Nota_Entrada{&Q_Nota_Entrada};
    EditorNotasPtr editor;
    bool telaAtiva = true;
    // The object that was registered when this one was built. It makes the living objects a stack:
    // the destructor hands the global pointer back to it.
    NotaSemLista* anterior = nullptr;
};

NotaSemLista::NotaSemLista() : d(std::make_unique<Private>())
{
    const QVariant ativa = LeConfiguracao(QStringLiteral("ATIVA_NOTA_ENTRADA_UNIFICADA"));
    // A setting that is absent counts as on; a stored 0 turns the editor off, and EditorNotas()
    // then returns null.
    d->telaAtiva = db::isNull(ativa) || ativa.toInt() != 0;
    db::Query& q = d->Q_Nota_Entrada;
    q.setSql(SQLNotaEntrada());
    MontaUpdNotaEntrada(d->Upd_Nota_Entrada);
    q.setUpdateObject(&d->Upd_Nota_Entrada);
    q.setCachedUpdates(true);
    q.beforePost = [this](db::Dataset& nota) {
        EstadoGravacao e;
        // With no editor built yet, the state keeps its defaults and the checks run on them.
        if (d->editor)
            CompletaEstadoGravacao(*d->editor, e);
        e.modoImportacaoAutomatica = ModoImportacaoAutomatica();
        const double empresa = EmpresaAtual().toDouble();
        if (empresa > 0)
            e.cnpjEmpresaLista = SomenteNumeros(
                BuscaValor(QStringLiteral("korva_fis.empresa"), QStringLiteral("cgc"), QStringLiteral("codigo_empresa"), {}, empresa)
                    .toString());
        VerificaGravacao(nota, e);
    };
    q.afterPost = [this](db::Dataset& nota) {
        if (d->editor)
            TravaCabecalhoGravado(*d->editor, nota);
        DepoisGravacao(nota);
    };
    d->anterior = notaSemListaViva;
    notaSemListaViva = this;
}

NotaSemLista::~NotaSemLista()
{
    notaSemListaViva = d->anterior;
    // The global editor pointer is cleared before the editor goes, and only when it points to this
    // object's editor, so that one opened elsewhere stays reachable.
    if (F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo == d->editor.get())
        F_Nota_Entrada_Detalhe_Novo = nullptr;
    // The editor is destroyed while the data source and the query it is bound to still exist.
    d->editor.reset();
}

db::Query& NotaSemLista::Q_Nota_Entrada() { return d->Q_Nota_Entrada; }

TF_Nota_Entrada_Detalhe_Novo* NotaSemLista::EditorNotas()
{
    if (!d->editor && d->telaAtiva) {
        // Nobody sees this editor: its tabs leave what only fills their controls.
        ConstrucaoSemTela semTela;
        d->editor = NovoEditorNotas(&d->DS_Nota_Entrada);
        F_Nota_Entrada_Detalhe_Novo = d->editor.get();
    }
    return d->editor.get();
}

DestinoNotaImportada* DestinoDaImportacao()
{
    if (F_Nota_Entrada_Novo)
        return F_Nota_Entrada_Novo;
    return notaSemListaViva;
}

void TravaCabecalhoGravado(TF_Nota_Entrada_Detalhe_Novo& editor, db::Dataset& nota)
{
    const QColor menu(240, 240, 240);
    TF_DetailGrid2& janela = *JanelaDoEditor(&editor);
    if (!nota.fieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).isNull()) {
        janela.component<ui::DBEdit>("DBEdit28")->setEnabled(false);
        ui::setBackground(janela.component<ui::DBEdit>("DBEdit28"), menu);
        janela.component<ui::SpeedButton>("b_categoria")->setEnabled(false);
    }
    if (!nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).isNull()) {
        janela.component<ui::DBEdit>("DBEdit5")->setEnabled(false);
        ui::setBackground(janela.component<ui::DBEdit>("DBEdit5"), menu);
        janela.component<ui::SpeedButton>("b_empresa")->setEnabled(false);
    }
}

} // namespace nota_entrada
