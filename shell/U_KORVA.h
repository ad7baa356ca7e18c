#pragma once
// The shared routine library of the module (unit U_KORVA): single answers from the business
// database, the SQL-text helpers and the key table, the value shares and ICMS of an invoice
// item, the audit log and permission checks, window-state helpers, and the files, shell,
// PDF and spreadsheet routines. The text and check-digit routines are in Rotinas.h.
//
// Every database routine creates its own query on the alias "Data_Base", runs one
// statement and frees the query when it ends, also on failure. Values come back as
// QVariant, null (invalid) when there is no row. Nothing is cached: the server date, the
// company and the user are asked again at every call. Table, column and condition texts
// spliced into SQL come from the calling code, never from what a user typed.
#include "shell/Rotinas.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QWidget;

namespace platform::ui {
class DBEdit;
class Grid;
} // namespace platform::ui

namespace platform::db {
class Dataset;
class Field;
class Params;
class Query;
} // namespace platform::db

// ---------------------------------------------------------------- database answers

// "SELECT <Campo> FROM <Tabela> WHERE <CampoChave> = :1" [+ "AND (<Condicao>)"], the key
// bound as text. The first column of the first row, null when none.
QVariant BuscaValor(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                    const QString& Condicao, const QVariant& Chave);
// The same statement with the key bound with its own type: one in-out parameter per column
// (named after it, of its kind, the value as text, "" for null), or nullptr when no row.
std::unique_ptr<platform::db::Params> BuscaRegistro(const QString& Tabela, const QString& Campos,
                                                    const QString& CampoChave, const QString& Condicao,
                                                    const QVariant& Chave);
QVariant LeConfiguracao(const QString& Campo);   // a column of KORVA.CONFIG_KORVA; null when none
QVariant EmpresaAtual();                         // the session company as an integer (0 when null)
QString UsuarioAtual();                          // the database login, upper case
int CodigoUsuarioAtual();
QDateTime DataHoraServidor();                    // SYSDATE, read at every call
// The next value of the sequence. A sequence that does not exist fails with
// "Sequence <name> não existe!"; any other database error propagates as it is.
double ProximoSequencial(const QString& Sequence);
QString NomeInstalacao();
QString RazaoSocialEmpresa(double Empresa);      // "<Todas>" for 0 or less, without a query
QImage LogotipoEmpresa();                        // the session company's logo; null on no row or error
QString RamoAtividadeEmpresa(double Empresa);
int EntidadeAtiva(double IdEntidade);            // 0 when no row or null
QString TraduzErroPacote(const QString& Erro);   // the package's wording, else the text itself
// A resource of that name under a switched-on API with an address whose name contains NomeApi.
bool RecursoIntegracaoExiste(const QString& NomeApi, const QString& NomeRecurso);
// The DIEF substitution-tax operation code: the "sem" column when the tax value is 0.
QVariant BuscaOperacaoStDief(const QString& TiposNatureza, const QString& CodigoNatureza, double ValorImposto);
// Deferral flag 1 (looked up by the tax situation when -1): the edit enabled and white;
// otherwise disabled, its field set to 0, in the menu colour.
void HabilitaDiferimento(const QString& CodigoSituacao, QWidget* Edit, platform::db::Field* Campo,
                         int Diferimento = -1);
void HabilitaDiferimento(const QString& CodigoSituacao, platform::ui::DBEdit* Edit, int Diferimento = -1);
// A new query on "Data_Base", stored in Consulta (the caller owns it), opened with the SQL.
platform::db::Query& AbreConsulta(std::unique_ptr<platform::db::Query>& Consulta, const QString& Sql);
// The current row differs from what is stored (a blob written; in edit a field whose text
// changed; in insert a field that is not null). False without an open, non-empty query.
bool RegistroAlterado(const platform::db::Query* Consulta);
void AtualizaMantendoPosicao(platform::db::Dataset& Dataset);
// A homologation row exists for the pair; otherwise the user is warned and false comes back.
bool BoletoHomologado(const QString& Conta, double ContaCorrente, double EspecieCobranca);

// ---------------------------------------------------------------- SQL text

// Switches the optional blocks "/*NAME(I)*/ ... /*NAME(F)*/" on, or comments them out as
// "/*NAME(R) ... NAME(R)*/" with every ":" doubled, everywhere they occur.
void AlternaTrechoSQL(platform::db::Query& Consulta, const QStringList& Trechos, bool Ativa);
QString AlternaTrechoTexto(const QString& Sql, const QStringList& Trechos, bool Ativa);
void SubstituiTextoSQL(platform::db::Query& Consulta, const QString& De, const QString& Para);
QString SubstituiTexto(const QString& Texto, const QString& De, const QString& Para);
QString JuntaLinhas(const QString& Texto);

// The key table KORVA.CLAUSULA_IN: numbers go to NUMERO, dates to DATA, text to CARACTER;
// any other value (null and booleans included) fails with "Tipo de dado inválido!".
void LimpaClausulaIn(int Chave);
void InsereClausulaIn(int Chave, const QVariant& Valor);

// ---------------------------------------------------------------- item shares and ICMS

// Shares of the invoice discount and expenses for one item (rounded to the cent, half to
// even), the residue put on the invoice's largest item when asked, then the item's ICMS
// base and value by its tax type. Flags are set when they equal 1. Writes nothing.
void CalculaValoresItem(double& Icms, double& ReducaoIcms, double& BaseCalculoIcms, double DescontoNota,
                        double ValorItem, double ValorNota, double DespesasNota, double ValorFrete,
                        double ValorIpiBase, double TipoTributacao, double AjustaResiduo,
                        double& DescontoItem, double& DespesasItem, double& ValorIcms, double RecalculaBase,
                        double CalculaValor, double SequencialNotaEntrada, double SequencialItemEntrada,
                        double NaoConsideraDesconto, double ValorFixo, double IcmsDiferido);
void AjustaResiduoRateio(double& DescontoItem, double& DespesasItem, double ValorItem, double DescontoNota,
                         double DespesasNota, double SequencialItemEntrada, double SequencialNotaEntrada);

// ---------------------------------------------------------------- audit, permissions, windows

extern QString NomeFormularioAtual;   // set by the base windows' show handlers
extern bool FormularioCriado;
extern bool LogAuditoriaAtivo;        // set when a browse window has been created

// One audit row (user, server time, window, action, text) when ativa_log_auditoria is 0,
// the user is not KORVA and LogAuditoriaAtivo is set. Commits the session's transaction;
// a failure of the insert is swallowed.
void GravaLogAuditoria(const QString& Log, const QString& Acao, const QString& Formulario);
bool VerificaPermissao(const QString& Formulario, const QString& Acao);   // grants everything
// Warns and stops with the silent abort when the login may not manifest a CT-e.
void VerificaPermissaoManifestoCTe();
void HabilitaControles(QWidget* Container, bool Habilita);
void HabilitaEdicao(QWidget* Container, int Modo);          // 1 editable, 0 locked
void HabilitaEdicaoControle(QWidget* Controle, int Modo);
void HabilitaEdicaoCampo(QWidget* Controle, int Modo);
void OrganizaBotoesBarra(QWidget* Barra);                    // visible controls by Tag, left to right
void FocaControle(QWidget* Controle);
QString NomeEstacao();

// Tag of a control (the VCL Tag), kept as the dynamic property "Tag".
int TagDoControle(const QWidget* Controle);
void DefineTag(QWidget* Controle, int Tag);

// ---------------------------------------------------------------- files, shell, PDF, spreadsheets
// Running elevated and registering COM libraries have no meaning on this platform:
// ExecutaComoAdministrador starts nothing and answers false, RegistraDLL and
// InstalaMesclaPDF do nothing (the PDF merge needs no server), CaminhoRegsvr32 is empty.

// False for a missing file. A PDF opens in the program's own viewer (TF_PreviewPdf; false,
// after an error box, when it cannot be read); any other file is handed to xdg-open.
bool AbreArquivo(const QString& Arquivo);
// False for a missing file; else sent to the default printer with lp, waiting for its
// answer: a refused job is shown in Portuguese (error box) and gives false.
bool ImprimeArquivo(const QString& Arquivo);
bool ExecutaComoAdministrador(const QString& Programa, const QString& Parametros);
void RegistraDLL(const QString& CaminhoRegsvr32, const QString& Biblioteca, bool Registra, bool MostraMensagem);
QString DiretorioSistema();
QString PastaEspecial(int Pasta);              // CSIDL numbers of the folders the system uses
QString PastaDadosComuns();
QString CaminhoRegsvr32();
bool DLLCarregavel(const QString& Biblioteca);
void InstalaMesclaPDF(bool MostraMensagem);
// The user's private working folder for the documents the programs write (PDFs of invoices,
// coupons and boletos: customers' data): under the user's data folder, mode 700, never the
// shared temporary folder. Created when missing; empty when it cannot be made.
QString PastaArquivosPrivados();
// A new file of that folder named after NomeBase ("Merge.pdf" gives "Merge_ab12Cd.pdf"),
// created empty with mode 600 so that no other run takes the same name; errors propagate.
QString ArquivoPrivado(const QString& NomeBase);
// Mode 600 on a file written there (a writer that replaces the file keeps the default mode).
void ProtegeArquivoPrivado(const QString& Arquivo);
// The PDFs merged in list order into a new private file named after NomeSaida; returns its
// path. The file appears whole or not at all; errors propagate.
QString MesclaPDF(const QStringList& Arquivos, const QString& NomeSaida);

// A column of a spreadsheet export: the field, its caption, and its display format
// (Delphi mask; empty takes the field's own).
struct TColunaExportacao {
    QString Campo;
    QString Titulo;
    QString Formato;
};
// Asks for the file (EscolheArquivoExportacao), refuses other extensions than .XLS and
// .XLSX with "Extensão de arquivo não suportada!", writes every row of the dataset in the
// columns' display formats and reports "Exportação do grid concluída.". Both extensions
// get the XLSX format, which the spreadsheet programs open under either name.
void ExportaGridExcel(platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas);
// The grid's visible columns (captions, display formats) over every row of its dataset.
void ExportaGridExcel(platform::ui::Grid* Grid);
// The writing step alone, without dialogs.
void GravaPlanilhaExcel(const QString& Arquivo, platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas);
QString EscolheArquivoExportacao();
QString NomeArquivoValido(const QString& NomeArquivo);   // " * / : < > ? \ | become "-"
