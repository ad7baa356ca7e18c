/*
 * Connects the document manager's static callbacks on TF_eDoc to the certificate dialog, the
 * transport-document printer, the commitment term and the freight and fuelling prints.
 * RegistraOperacoesDocumentos has to run before those callbacks are used. The two dialog openers
 * build their form on the stack and publish its address in a global pointer only while showModal
 * runs. The freight and fuelling callbacks look up F_eDoc when called, so registration itself
 * needs no open document manager.
 */
#include "printing/documentos/OperacoesDocumentos.h"

#include "edoc/cte/PaginaCTe.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "printing/documentos/U_ImprimeDocumento.h"
#include "printing/documentos/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "printing/documentos/U_eDocImpressaoDocumentos.h"

namespace documentos {

void AbreCertificadoNotaSaida(double sequencialNotaSaida, const QString& cidade, const QString& nomeEmpresa)
{
    platform::db::Query q(QStringLiteral("SELECT NOTA_SAIDA, CODIGO_EMPRESA FROM korva_mat.nota_saida"
                                         " WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL"));
    q.paramByName(QStringLiteral("SEQUENCIAL")).setAsFloat(sequencialNotaSaida);
    q.open();
    // Checked before the form is built, so a wrong key raises an error instead of opening a dialog
    // with no invoice behind it.
    if (q.isEmpty())
        throw platform::db::Error(
            QStringLiteral("Nota de saída %1 não encontrada.").arg(QString::number(sequencialNotaSaida, 'f', 0)));
    TF_Rel_Nota_Avulsa_Certificado_Inspecao f;
    f.DefineNota(sequencialNotaSaida, q.fieldByName(QStringLiteral("NOTA_SAIDA")).asFloat(),
                 int(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()));
    // One of the two being filled is enough, and both are passed on, so the other may arrive
    // empty.
    if (!cidade.isEmpty() || !nomeEmpresa.isEmpty())
        f.DefineDadosEmpresa(cidade, nomeEmpresa);
    F_Rel_Nota_Avulsa_Certificado_Inspecao = &f;
    // Clears the global on every way out, also when showModal throws. Declared after the form, it
    // is destroyed before it, so the pointer does not outlive the window.
    struct Solta {
        ~Solta() { F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr; }
    } solta;
    f.showModal();
}

void AbreDocumentosTransporte()
{
    TF_eDocImpressaoDocumentos f;
    F_eDocImpressaoDocumentos = &f;
    struct Solta {
        ~Solta() { F_eDocImpressaoDocumentos = nullptr; }
    } solta;
    f.showModal();
}

void ImprimeTermoCompromisso(double idModelo, const QString& romaneios)
{
    // The printer and its parameter list live for this call only, also when it fails; the
    // term goes the preview road (the user prints from the preview).
    TF_ImprimeDocumento f;
    platform::db::Params parametros;
    // The name has to match the model's own parameter, ignoring case: a value whose name finds no
    // control in the form is skipped silently.
    parametros.add(QStringLiteral("SEQUENCIAL_ROMANEIO")).setAsString(romaneios);
    f.VisualizaDocumentoSemTela(idModelo, parametros, f.B_Visualiza());
}

void RegistraOperacoesDocumentos()
{
    TF_eDoc::abreDocumentosTransporte = [] { AbreDocumentosTransporte(); };
    TF_eDoc::imprimeTermoCompromisso = [](double idModelo, const QString& romaneios) { ImprimeTermoCompromisso(idModelo, romaneios); };
    // The freight letter and the fuelling orders of the transport documents are the document
    // manager's own prints.
    RegistraDocumentosGerenciadorEDoc({[](bool imprime) {
                                           // Tested at each call, because the window can be gone
                                           // by then; the print then does nothing.
                                           if (F_eDoc)
                                               edoc::cte(*F_eDoc).imprimeCartaFrete(imprime);
                                       },
                                       [](bool imprime) {
                                           if (F_eDoc)
                                               edoc::cte(*F_eDoc).previewAbastecimentoViagem(imprime);
                                       }});
    TF_eDoc::abreCertificado = [](const TF_eDoc::NotaCertificado& n) {
        AbreCertificadoNotaSaida(n.sequencial_nota, n.cidade, n.nome_empresa);
    };
}

} // namespace documentos
