#pragma once
// TF_Rel_Nota_Avulsa_Certificado_Inspecao ("Parâmetros de Impressão do Certificado /
// Guia"): the data a transit guide or a sanitary certificate needs beyond its outgoing
// invoice, the page geometry of the installation's form, and the print routine that a
// system setting names, taken from the fixed table of this folder (never looked up as a
// symbol). The routines and the totals blocks read the dialog's data below.
#include "shell/C_Print_Form.h"

#include <QDate>
#include <memory>

namespace platform::db {
class Query;
}
namespace platform::textprint {
class TextPrinter;
}

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;
extern TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao;

// A customer print routine: it finds the text printer open with the dialog's geometry.
using RotinaImpressaoCertificado = void (*)(TF_Rel_Nota_Avulsa_Certificado_Inspecao*& Dialogo);
// The routine of a selector value (trimmed), or none.
RotinaImpressaoCertificado BuscaRotinaImpressao(const QString& Nome);
// The selector values the table knows.
QStringList RotinasImpressaoRegistradas();

// The page geometry for a selector value (trimmed): guide or certificate.
struct GeometriaCertificado {
    int Linhas = 0;
    int Colunas = 0;
    bool OitoLinhas = false;
    bool Comprimido20 = false;   // S20cpp, else S17cpp
};
GeometriaCertificado GeometriaGuia(const QString& Seletor, bool Comestivel);
GeometriaCertificado GeometriaCertificadoSanitario(const QString& Seletor);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public TF_Print_Form {
public:
    explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(QWidget* owner = nullptr);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    // The outgoing invoice to print (korva_mat.nota_saida): key, number and company.
    void DefineNota(double SequencialNotaSaida, double NotaSaida, int CodigoEmpresa);
    // CIDADE and NOME_EMPRESA printed for the company by the totals blocks (the document
    // manager's selected NF-e row); the invoice's company's when not set.
    void DefineDadosEmpresa(const QString& Cidade, const QString& NomeEmpresa);

    void FormShowCertificado();
    void B_VisualizaClick(QObject* Sender) override;

    int VerificaProdutoComestivelNaoComestivel();
    void VerificaDiversos();
    // The totals, the first consignee and destination and the consignee check, from the
    // invoice's product rows (Q_Relatorio, left on its first row), at the column offset 0;
    // a print routine runs it before its totals block.
    void SomaProdutosNota();
    static QString RemoveChar(const QString& Line);

    void ImprimeTotaisCertificadoSanitario();
    void ImprimeTotaisCertificadoSanitarioQuintaro();
    void ImprimeTotaisGuiaTransitoTrevisco();
    void ImprimeTotaisGuiaTransitoTreviscoCassilandia();
    void ImprimeTotaisGuiaTransitoQuintaro();
    void ImprimeTotaisGuiaTransitoPelordi();

    platform::textprint::TextPrinter& RDprint1();
    platform::db::Query& Q_Relatorio();
    platform::db::Query& Q_Verifica_Imprime_Dados();

    // The form's data as typed.
    QString Serie() const;
    QString Graus() const;              // edGrau1, a blank, edGrau2
    int Vias() const;
    QString HoraLacre() const;          // "hh:mm:ss"
    QString NumeroLacre() const;
    QString EstabelecimentoOrigem() const;
    QString MeioTransporte() const;
    QString Placa() const;
    QString Observacoes() const;
    QString Sif() const;

    // The totals of the invoice's product rows the blocks print, the first consignee, and
    // whether the rows go to several consignees and destinations ("DIVERSOS").
    double Total_Quantidade() const;
    void setTotal_Quantidade(double quantidade);
    double Total_Peso() const;
    void setTotal_Peso(double peso);
    void setConsignatario_Ini(const QString& consignatario);
    void setImprimeDiversos(bool diversos);
    // The date of the place-and-date line (today unless a routine or a test sets it).
    void setDataImpressao(const QDate& data);

private:
    void montaTela();
    void descartaImpressora();
    bool executaRotina(const QString& Configuracao, const QString& Falha);
    struct Private;
    std::unique_ptr<Private> d;
};
