#include "src/dispatch_command.hpp"

#include "framework/core/arg_reader.hpp"
#include "src/file_commands.hpp"

namespace korvel {

bool dispatch_command(fw::Invoke& call) {
  if (call.command == "get_file_metadata") {
    if (auto paths = fw::ArgReader(call).texts("paths"))
      respond_document_records(get_file_metadata(*paths), call.responder);
    return true;
  }
  if (call.command == "scan_folder_for_pdfs") {
    if (auto folder = fw::ArgReader(call).text("folderPath"))
      respond_document_records(scan_folder_for_pdfs(*folder), call.responder);
    return true;
  }
  return false;
}

}  // namespace korvel
