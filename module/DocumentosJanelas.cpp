// The printing windows that no window of the module reaches yet, opened for korva-host:
// the document-model printer, the CT-e transport-document printer on a list of CT-e and
// the transit-guide and certificate dialog on an outgoing invoice, the invoice-form layouts.
#include "module/Library.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "edoc/NFeTexto.h"
#include "edoc/pdv/U_CupomPDV.h"
#include "edoc/gerenciador/U_ExportacaoProdutosExpedidos.h"
#include "edoc/nfse/U_eDocSetaChaveNFSe.h"
#include "edoc/gerenciador/U_eDocValidaNumeroNota.h"
#include "printing/documentos/U_ImprimeDocumento.h"
#include "printing/documentos/OperacoesDocumentos.h"
#include "printing/U_LayoutNotaFiscal.h"
#include "shell/U_KORVA.h"

#include <cstdio>

namespace korva::modulo {

void AbreJanelaDocumentos(const QString& janela, const QString& argumento)
{
    if (janela == u"documentos") {
        TF_ImprimeDocumento f;
        f.showModal();
        return;
    }
    if (janela == u"layouts-nota-fiscal") {
        // The invoice-form layouts and their template editor.
        TF_LayoutNotaFiscal f;
        f.showModal();
        return;
    }
    if (janela == u"documentos-cte") {
        LimpaClausulaIn(16);
        for (const QString& id : argumento.split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const double n = id.trimmed().toDouble(&ok);
            if (!ok)
                throw platform::db::Error(QStringLiteral("CT-e inválido: %1").arg(id));
            InsereClausulaIn(16, n);
        }
        documentos::AbreDocumentosTransporte();
        return;
    }
    if (janela == u"certificado") {
        bool ok = false;
        const double sequencial = argumento.trimmed().toDouble(&ok);
        if (!ok)
            throw platform::db::Error(QStringLiteral("Nota de saída %1 não encontrada.").arg(argumento));
        documentos::AbreCertificadoNotaSaida(sequencial);
        return;
    }
    if (janela == u"nfe-texto") {
        // TIPO:SEQ[,SEQ...]: the NF-e text export run unseen for the session company; the
        // file's path, or the invoices left out, on the standard output.
        const QString tipo = argumento.section(u':', 0, 0).trimmed().toUpper();
        std::vector<qint64> notas;
        for (const QString& s : argumento.section(u':', 1).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 n = s.trimmed().toLongLong(&ok);
            if (!ok)
                throw platform::db::Error(QStringLiteral("Sequencial de nota inválido: %1").arg(s));
            notas.push_back(n);
        }
        edoc::GeradorNFeTexto gerador;
        const edoc::ResultadoNFeTexto r = gerador.gera(notas, tipo, -1);
        LimpaClausulaIn(2);
        if (!r.nomeArquivo.isEmpty())
            std::printf("Arquivo %s gerado com sucesso!\nSalvo em: %s\n%s\n", qPrintable(r.nomeArquivo), qPrintable(r.pasta),
                        qPrintable(r.caminho));
        if (!r.naoGeradas.empty()) {
            std::printf("Não foi gerado arquivo NF-e para a(s) nota(s) abaixo:\n");
            for (const edoc::NotaNaoGerada& n : r.naoGeradas)
                std::printf("%s  %s  %s\n", qPrintable(n.nota), qPrintable(n.serie), qPrintable(n.destinatario));
        }
        std::fflush(stdout);
        // No file written is a failure of the command, with or without the entries left out.
        if (r.nomeArquivo.isEmpty())
            throw platform::db::Error(QStringLiteral("Nenhum arquivo NF-e gerado (%1 nota(s) marcada(s) para o emissor).").arg(r.marcadas));
        return;
    }
    if (janela == u"transferencia-caixas" || janela == u"desfaz-transferencia-caixas") {
        // ORIGEM:DESTINO: the boxes of a cancelled NF-e's order to its replacement (the
        // window, as the cancellation shows it), or back without a window.
        const double origem = argumento.section(u':', 0, 0).trimmed().toDouble();
        const double destino = argumento.section(u':', 1, 1).trimmed().toDouble();
        TF_ExportacaoProdutosExpedidos f;
        F_ExportacaoProdutosExpedidos = &f;
        if (janela == u"transferencia-caixas") {
            f.SetarPedidoOrigemDestino(origem, destino);
            std::printf("%s\n", f.vFinalizadaTransferencia() ? "Transferência finalizada: o pedido de origem não tem mais caixas."
                                                           : "Restaram caixas no pedido de origem.");
        } else {
            // The boxes the origin's items hold before and after: "devolvidas" only when some came back.
            auto caixasDoPedido = [](double pedido) {
                return platform::db::mainConnection()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_ven.item_pedido_lote L JOIN korva_ven.item_pedido I"
                                           " ON I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO WHERE I.SEQUENCIAL_PEDIDO = :1"),
                            {pedido})
                    .toLongLong();
            };
            const qint64 antes = caixasDoPedido(origem);
            const bool ok = f.DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
            const qint64 devolvidas = caixasDoPedido(origem) - antes;
            F_ExportacaoProdutosExpedidos = nullptr;
            if (!ok)
                throw platform::db::Error(QStringLiteral("A transferência não pôde ser desfeita."));
            if (devolvidas <= 0)
                throw platform::db::Error(QStringLiteral("Nenhuma caixa devolvida: o pedido %1 não tem caixas a devolver ao pedido %2.")
                                              .arg(destino, 0, 'f', 0)
                                              .arg(origem, 0, 'f', 0));
            std::printf("%lld caixa(s) devolvida(s) ao pedido de origem.\n", static_cast<long long>(devolvidas));
        }
        std::fflush(stdout);
        F_ExportacaoProdutosExpedidos = nullptr;
        return;
    }
    if (janela == u"seta-chave-nfse") {
        // The key of a rejected NFS-e, for the session company.
        TF_eDocSetaChaveNFSe f(nullptr, EmpresaAtual().toDouble());
        f.setNumeroRps(argumento.trimmed());
        const bool ok = f.showModal() == platform::ui::ModalResult::Ok;
        std::printf("%s\n", ok ? "Chave aplicada." : "Chave não aplicada.");
        std::fflush(stdout);
        return;
    }
    if (janela == u"valida-numero-nota") {
        // The number check of pre-numbered forms, expecting N.
        TF_eDocValidaNumeroNota f;
        f.setV_numero_nota(argumento.trimmed().toDouble());
        const bool ok = f.showModal() == platform::ui::ModalResult::Ok;
        std::printf("%s\n", ok ? "Número da nota confirmado." : "Confirmação cancelada.");
        std::fflush(stdout);
        return;
    }
    if (janela == u"cupom") {
        // The point-of-sale stand-in of one coupon: its tape and a button per operation.
        bool numero = false;
        const double id = argumento.trimmed().toDouble(&numero);
        if (!numero
            || platform::db::mainConnection()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_pdv.cupom WHERE id_cupom = :1"), {id})
                       .toLongLong()
                   == 0)
            throw platform::db::Error(QStringLiteral("Cupom %1 não encontrado.").arg(argumento.trimmed()));
        TF_CupomPDV f(id);
        f.showModal();
        return;
    }
    throw platform::db::Error(QStringLiteral("Janela desconhecida: %1").arg(janela));
}

} // namespace korva::modulo
