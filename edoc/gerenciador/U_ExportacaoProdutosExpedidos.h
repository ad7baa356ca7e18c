#pragma once
// TF_ExportacaoProdutosExpedidos ("Exportação de Produtos Expedidos"): moves shipped boxes
// from an order (origin) to another (destination) and back. The NF-e cancellation moves the
// boxes of the cancelled document's order to its replacement with SetarPedidoOrigemDestino
// (every box moves when the window shows, unless the origin has composed or similar
// products) and undoes it with DesfazerTransferenciaPedidoOrigemDestino:
//
//     F_ExportacaoProdutosExpedidos = new TF_ExportacaoProdutosExpedidos(this);
//     F_ExportacaoProdutosExpedidos->SetarPedidoOrigemDestino(origem, destino);   // modal
//     const bool terminou = F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia();
//     delete F_ExportacaoProdutosExpedidos;
#include "shell/C_Form.h"

#include <memory>

class TF_ExportacaoProdutosExpedidos : public TF_Single_Form {
public:
    explicit TF_ExportacaoProdutosExpedidos(QWidget* owner = nullptr);
    ~TF_ExportacaoProdutosExpedidos() override;

    void SetarPedidoOrigemDestino(double AOrigem, double ADestino);
    bool DesfazerTransferenciaPedidoOrigemDestino(double AOrigem, double ADestino);

    // The origin order has no boxes left after the last transfer.
    bool vFinalizadaTransferencia() const;

    // Handlers (also driven by tests).
    void FormShow();
    void FormClose();
    void nedtPedOrigemExit();
    void nedtPedDestinoExit();
    void Edt_ItemOrigemExit();
    void Edt_ItemDestinoExit();
    void btnOrigemDestinoClick();
    void btnOrigemDestinoTodosClick();
    void btnDestinoOrigemClick();
    void btnDestinoOrigemTodosClick();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

extern TF_ExportacaoProdutosExpedidos* F_ExportacaoProdutosExpedidos;
