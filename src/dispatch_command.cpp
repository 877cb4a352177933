/*
 * Routes the two file commands: the arguments are read on the calling thread, then a job holding
 * the responder, the fs scope check and the work runs on env's workers and answers with the
 * records' JSON; a failure to queue the job is answered at once.
 */
#include "src/dispatch_command.hpp"

#include "framework/core/arg_reader.hpp"
#include "src/file_commands.hpp"

namespace korvel {
namespace {

// Runs work(allowed) on a worker and answers with its records.
template <typename Work>
void answer_records_off_the_loop(fw::Invoke& call, fw::ServiceEnv& env, Work work) {
  // The responder and the scope are copied into the job by the init-captures, so the job does not
  // depend on call staying alive.
  auto job = [responder = call.responder, allowed = PathCheck(env.context.path_allowed),
              work = std::move(work)]() mutable {
    // Worker thread.
    fw::answer_failures(responder, [&] {
      // No scope configured: nothing may be described.
      const PathCheck check = allowed ? allowed : PathCheck([](const std::string&) { return false; });
      respond_document_records(work(check), responder);
    });
  };
  auto queued = env.workers.run(std::move(job));
  if (!queued) call.responder.error(queued.error());
}

}  // namespace

bool dispatch_command(fw::Invoke& call, fw::ServiceEnv& env) {
  if (call.command == "get_file_metadata") {
    // True is returned even when the argument cannot be read, so no later handler takes the call.
    if (auto paths = fw::ArgReader(call).texts("paths"))
      answer_records_off_the_loop(call, env, [paths = std::move(*paths)](const PathCheck& allowed) {
        return get_file_metadata(paths, allowed);
      });
    return true;
  }
  if (call.command == "scan_folder_for_pdfs") {
    if (auto folder = fw::ArgReader(call).text("folderPath"))
      answer_records_off_the_loop(call, env, [folder = std::move(*folder)](const PathCheck& allowed) {
        return scan_folder_for_pdfs(folder, allowed);
      });
    return true;
  }
  return false;
}

}  // namespace korvel
