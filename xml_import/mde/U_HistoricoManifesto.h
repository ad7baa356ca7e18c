#pragma once
// TF_HistoricoManifesto ("Histórico de Manifestação do Destinatário"): the manifestation
// events of one access key, newest first, with the reply of the tax authority's service.
// "&Sincronizar" (shown by the caller, with sEspecie and empresa set) registers a "Ciência
// da Operação" for the key and shows the history again; the window stays open.
#include "shell/C_DetailGrid5.h"

#include <memory>

namespace platform::db {
class Query;
}
namespace platform::ui {
class Grid;
class Memo;
} // namespace platform::ui

class TF_HistoricoManifesto : public TF_DetailGrid5 {
public:
    explicit TF_HistoricoManifesto(QWidget* owner = nullptr);
    ~TF_HistoricoManifesto() override;

    QString chave() const;                       // the key the last "&Sincronizar" registered
    void setSEspecie(const QString& especie);   // "nfe" or "cte"
    void setEmpresa(const QString& empresa);    // the company's code as text

    platform::db::Query& Q_Historico();   // parameter CHAVE
    void B_GravaClick();                  // "&Sincronizar"

private:
    void mostraRetorno();
    struct Private;
    std::unique_ptr<Private> d;
};
