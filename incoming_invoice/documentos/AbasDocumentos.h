#pragma once
// The document tabs of the invoice editor (attachments, related documents, freight and
// transport, the assets' history) and the payment protocol print, added to every editor
// created afterwards. Called once at start-up; later calls change nothing.
void RegistraAbasDocumentos();
