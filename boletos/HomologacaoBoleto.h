#pragma once
// Homologation of an account's boleto settings. While an account and collection species are
// under homologation (a korva_fin.homologacao_boleto row whose HOMOLOGADO is empty or 0), each
// boleto records an enciphered snapshot of every setting that shapes it; once approved, each
// boleto compares the current settings with that snapshot and writes every changed setting to
// korva_fin.divergencia_homologacao_boleto, and the boleto is refused.
#include "shell/C_Filter.h"

#include "platform/db/Query.h"
#include "platform/report/DatasetPipeline.h"
#include "platform/report/Report.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform::db {
class Dataset;
}

// What the snapshot is made of: the current title row, the financial and sales parameters
// of its company and three values the boleto window keeps for the title.
struct FonteHomologacao {
    platform::db::Dataset* Titulo = nullptr;
    platform::db::Dataset* ParametrosFinanceiro = nullptr;
    platform::db::Dataset* Parametros = nullptr;
    QString ObservacaoBoleto;
    QString PostoAgencia;
    QString DadosAgenciaBoleto;   // six values joined by "|"
};

struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;
    QVariant Homologado;
    QString Chave_boleto, Data_chave_boleto, Usuario_chave_boleto, Versao_chave_boleto, Descricao_conta;
    double Sequencial_titulo_receber = 0, Id_especie_cobranca = 0, sequencial_conta_corrente = 0;
};
extern THomologacaoBoleto HomologacaoAtual;

// The labels of the 58 positions of the snapshot, in order.
const QStringList& RotulosChaveHomologacao();
QString MontaChaveHomologacao(const FonteHomologacao& f);
void LimpaHomologacao();
void ApagaDivergencias();
bool CarregaHomologacao(double Conta, double Especie);
void GravaChaveHomologacao(const QString& Chave);
void ComparaChaveHomologacao(const QString& Chave);
void RegistraDivergencias(const QStringList& Antigo, const QStringList& Novo);
void GravaDivergencia(const QString& Campo, const QString& Antigo, const QString& Novo);
// The check for the current title of f.Titulo.
void VerificaHomologacaoBoleto(const FonteHomologacao& f);
bool ExisteDivergenciaHomologacao();

// The report of the divergences of the last check, shown in the preview.
class TF_Rel_DivergenciaHomologacao : public TFilter {
public:
    explicit TF_Rel_DivergenciaHomologacao(QWidget* owner = nullptr);
    ~TF_Rel_DivergenciaHomologacao() override;

    void Pr_ImprimeDivergenciaHomologacao();
    void ppR_DivergenciaHomologacaoBeforePrint();

private:
    void montaRelatorio();

    platform::db::Query Q_DivergenciaHomologacaoBoleto;
    platform::report::Report ppR_DivergenciaHomologacao;
    platform::report::DatasetPipeline ppBDEP_DivergenciaHomologacao{Q_DivergenciaHomologacaoBoleto};
    bool m_logoCarregado = false;
};

extern TF_Rel_DivergenciaHomologacao* F_Rel_DivergenciaHomologacao;
