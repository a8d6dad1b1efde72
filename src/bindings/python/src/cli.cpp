// The `cli` submodule: the engine's command line run inside the Python
// process, writing through `sys.stdout` and `sys.stderr`, with the Python
// `interactive` command and external commands added to the built-in ones.
#include <pybind11/functional.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <radude/clap/subcommand.hpp>
#include <radude/sysml.cli/command_line.hpp>
#include <radude/sysml.cli/commands.hpp>

#include <fmt/format.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace radude;

namespace radude::py_cli {

/// The arguments of the `interactive` command.
struct Interactive {
    // A null handle until the list is made under the interpreter lock.
    py::object paths;
    bool werror = false;
};

struct ExtContext {
    std::uint32_t term_width = 0;
    py::object path;
};

class IExternalCommand {
public:
    virtual ~IExternalCommand() = default;
    virtual py::str help(py::list arguments, ExtContext ctx) = 0;
    virtual std::int32_t execute(py::list arguments, ExtContext ctx) = 0;
};

class ExternalCommand : public IExternalCommand {
public:
    ExternalCommand(py::str name, py::str description, py::object aliases)
        : name(std::move(name)), description(std::move(description)), aliases(std::move(aliases)) {}
    py::str name;
    py::str description;
    py::object aliases;
};

class PyExternalCommand final : public ExternalCommand {
public:
    using ExternalCommand::ExternalCommand;
    py::str help(py::list arguments, ExtContext ctx) override {
        PYBIND11_OVERRIDE_PURE(py::str, ExternalCommand, help, arguments, ctx);
    }
    std::int32_t execute(py::list arguments, ExtContext ctx) override {
        PYBIND11_OVERRIDE_PURE(std::int32_t, ExternalCommand, execute, arguments, ctx);
    }
};

namespace {

bool is_unicode_encoding(std::string encoding) {
    for (auto& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encoding.starts_with("utf") || encoding.starts_with("unicode") || encoding == "cp65001" ||
           (encoding.size() >= 2 && encoding[0] == 'u' && std::isdigit(static_cast<unsigned char>(encoding[1])));
}

// Makes a standard stream carry the full Unicode range for one run.
struct StreamGuard {
    py::object stream;
    std::optional<py::object> previous;

    explicit StreamGuard(py::object s) : stream(std::move(s)) {
        py::object encoding = stream.attr("encoding");
        if (encoding.is_none() || is_unicode_encoding(py::str(encoding))) return;
        if (!py::hasattr(stream, "reconfigure")) return;
        stream.attr("reconfigure")(py::arg("encoding") = "utf-8");
        previous = encoding;
    }
    void restore() {
        if (previous) stream.attr("reconfigure")(py::arg("encoding") = *previous);
        previous.reset();
    }
};

// Writes formatted text to a Python stream, taking the interpreter lock.
void write_to_stream(void* context, const char* text, std::size_t length, fmt::format_args args, bool formatted) {
    auto* guard = static_cast<StreamGuard*>(context);
    std::string out = formatted ? fmt::vformat(fmt::string_view(text, length), args) : std::string(text, length);
    py::gil_scoped_acquire gil;
    // Output can quote model files that are not valid UTF-8: their bytes
    // are written as replacement characters rather than failing the run.
    PyObject* decoded = PyUnicode_DecodeUTF8(out.data(), static_cast<Py_ssize_t>(out.size()), "replace");
    if (decoded == nullptr) throw py::error_already_set();
    guard->stream.attr("write")(py::reinterpret_steal<py::str>(decoded));
}

}  // namespace
}  // namespace radude::py_cli

namespace radude::clap {

template <>
struct subcommand<py_cli::Interactive> {
    static void parse(py_cli::Interactive& o, CommandContext& c) {
        static std::vector<fs::PathPattern> unused;
        clap::add_argument(c, o.paths,
                           [](const detail::ActionInput& input, py::object& paths) -> detail::ActionResult {
                               py::gil_scoped_acquire gil;
                               paths.attr("append")(
                                   py::module_::import("pathlib").attr("Path")(std::string(input.value)));
                               return {};
                           },
                           ArgumentInfo{static_cast<std::uint32_t>(-1), false, "PATHS"})
            .long_name("paths")
            .value_name("PATHS")
            .help("Paths to model files and/or directories");
        clap::add_argument(c, o.werror)
            .long_name("--warnings-as-errors")
            .alias("-Werror")
            .help("Treat warnings as errors");
    }
    static std::int32_t run(py_cli::Interactive&, RunContext&) { return 0; }
};

}  // namespace radude::clap

namespace radude::py_cli {
namespace {

class InteractiveAction final : public clap::detail::CommandAction {
public:
    // The callable is borrowed: `main` keeps it alive for the whole run, and
    // no reference count may change without the interpreter lock.
    explicit InteractiveAction(py::handle callable) : callable_(callable) {
        py::gil_scoped_acquire gil;
        options_.paths = py::list();
    }
    ~InteractiveAction() override {
        py::gil_scoped_acquire gil;
        options_.paths = py::object();
    }
    void configure(clap::CommandContext& c) override { clap::subcommand<Interactive>::parse(options_, c); }
    std::int32_t run(clap::RunContext&) override {
        py::gil_scoped_acquire gil;
        py::object result = callable_(py::cast(std::move(options_)));
        // Whatever int() takes is an exit code, except a float: a fraction is no status.
        if (PyFloat_Check(result.ptr())) {
            PyErr_SetString(PyExc_TypeError, "the interactive command must return an int, not a float");
            throw py::error_already_set();
        }
        return py::int_(result).cast<std::int32_t>();
    }

private:
    py::handle callable_;
    Interactive options_;
};

class ExternalAction final : public clap::detail::CommandAction {
public:
    explicit ExternalAction(IExternalCommand* command) : command_(command) {}
    std::int32_t run(clap::RunContext& context) override {
        py::gil_scoped_acquire gil;
        auto [arguments, ctx] = collect(context);
        return command_->execute(arguments, ctx);
    }
    void external_help(fmt::memory_buffer& out, clap::RunContext& context) override {
        py::gil_scoped_acquire gil;
        auto [arguments, ctx] = collect(context);
        const std::string text = command_->help(arguments, ctx);
        out.append(text.data(), text.data() + text.size());
    }

private:
    static std::pair<py::list, ExtContext> collect(clap::RunContext& context) {
        ExtContext ctx;
        ctx.term_width = context.width() > 0 ? static_cast<std::uint32_t>(context.width()) : 0xFFFFFFFFu;
        py::list path;
        for (auto name : context.command_path()) path.append(py::str(std::string(name)));
        ctx.path = path;
        py::list arguments;
        while (auto next = context.next_utf8()) arguments.append(py::str(std::string(*next)));
        return {arguments, ctx};
    }
    IExternalCommand* command_;
};

struct ExternalEntry {
    IExternalCommand* command;
    std::string name;
    std::string description;
    std::vector<std::string> aliases;
};

}  // namespace

int cli_main(py::sequence args, std::optional<py::function> interactive, std::vector<ExternalCommand*> external,
             const std::filesystem::path& package_dir) {
    if (py::isinstance<py::str>(args) || py::isinstance<py::bytes>(args))
        throw py::type_error("args must be a sequence of str, not a single string");
    std::vector<std::string> arguments;
    for (auto item : args) {
        if (!py::isinstance<py::str>(item)) throw py::type_error("every item of args must be a str");
        arguments.push_back(item.cast<std::string>());
    }
    if (arguments.size() >= 3 && arguments[1] == "-m") arguments.erase(arguments.begin(), arguments.begin() + 2);

    std::vector<ExternalEntry> externals;
    for (auto* command : external) {
        ExternalEntry entry{command, std::string(py::str(command->name)), std::string(py::str(command->description)),
                            {}};
        for (auto alias : command->aliases) entry.aliases.push_back(alias.cast<std::string>());
        externals.push_back(std::move(entry));
    }

    auto sys = py::module_::import("sys");
    StreamGuard out(sys.attr("stdout"));
    std::optional<StreamGuard> err_guard;
    try {
        err_guard.emplace(sys.attr("stderr"));
    } catch (...) {
        // Standard output goes back to its encoding before the error leaves `main`.
        out.restore();
        throw;
    }
    StreamGuard& err = *err_guard;
    sysml::cli::CliContext context;
    context.share_directory = [package_dir](std::filesystem::path& dir, std::string_view) { dir = package_dir; };
    context.out = OutputCallback{&out, &write_to_stream};
    context.err = OutputCallback{&err, &write_to_stream};

    std::optional<py::error_already_set> python_error;
    std::int32_t status = 0;
    {
        py::gil_scoped_release release;
        std::vector<std::string_view> views(arguments.begin(), arguments.end());
        auto parse_and_run = [&](const clap::ArgumentParser& parser) {
            clap::ArgumentParser::Subcommand root{
                [&](clap::CommandContext& c) {
                    sysml::cli::register_commands(c, &context);
                    if (interactive) {
                        c.add_subcommand(std::make_unique<InteractiveAction>(py::handle(*interactive)))
                            .name("interactive")
                            .help("Drop into an interactive shell with a loaded model");
                    }
                    for (auto& entry : externals) {
                        auto builder = c.add_subcommand(std::make_unique<ExternalAction>(entry.command), true);
                        builder.name(entry.name).help(entry.description);
                        for (const auto& alias : entry.aliases) builder.alias(alias);
                    }
                },
                [&](clap::RunContext& run) {
                    run.print_help(clap::HelpDetail::full, context.out);
                    return 0;
                }};
            return parser.parse([](const clap::ArgumentParser&, clap::CommandBuilder b) { b.name("radude"); },
                                std::span<const std::string_view>(views), &root);
        };
        status = sysml::cli::run_command_line_guarded(
            context, parse_and_run,
            [&]() -> std::int32_t {
                try {
                    throw;
                } catch (py::error_already_set& e) {
                    py::gil_scoped_acquire gil;
                    python_error.emplace(std::move(e));
                } catch (const std::exception& e) {
                    context.err.println("error: {}", e.what());
                } catch (...) {
                    sysml::cli::report_unhandled_exception();
                }
                return 1;
            },
            // Every help text printed from Python ends with the notice line.
            true);
    }
    err.restore();
    out.restore();
    if (python_error) throw std::move(*python_error);
    return status;
}

}  // namespace radude::py_cli

void bind_cli(py::module_& cli, const std::filesystem::path& package_dir) {
    using namespace radude::py_cli;
    py::class_<Interactive>(cli, "Interactive", "Options for the ``interactive`` command.")
        .def_property(
            "paths", [](const Interactive& i) { return i.paths; },
            [](Interactive& i, py::list paths) { i.paths = std::move(paths); }, "Paths to model files or directories.")
        .def_readwrite("werror", &Interactive::werror, "Whether to treat warnings as errors.");
    py::class_<ExtContext>(cli, "ExtContext", "External command context")
        .def_readwrite("term_width", &ExtContext::term_width,
                       "Width of the `stdout` terminal if it is one, or a large number. Use it to fit output to "
                       "the width instead of relying on the terminal's wrapping.")
        .def_readwrite("path", &ExtContext::path, "Path of commands taken to the current command");
    py::class_<IExternalCommand>(cli, "_IExternalCommand");
    py::class_<ExternalCommand, IExternalCommand, PyExternalCommand>(
        cli, "ExternalCommand",
        "An external CLI command that may be invoked by the command line argument parser.\n\n"
        "Implementations must override both ``help`` and ``execute`` as they are otherwise abstract.")
        .def(py::init<py::str, py::str, py::object>(), py::arg("name"), py::arg("description"),
             py::arg("aliases") = py::tuple(), "Construct new ``ExternalCommand`` with the given metadata.")
        .def_readonly("name", &ExternalCommand::name,
                      "The name of the command, also shown in ``help``. Duplicate names are hard errors that end the command "
                      "line's run.")
        .def_readonly("aliases", &ExternalCommand::aliases,
                      "Additional names under which this command is parsed. Duplicate aliases are hard errors that end the "
                      "command line's run.")
        .def_readonly("description", &ExternalCommand::description,
                      "A brief description shown in the ``help`` of the parent command. By default only its first paragraph is "
                      "shown; since the command prints its own verbose help, nothing after it is ever shown.")
        .def("help", &ExternalCommand::help, py::arg("arguments"), py::arg("ctx"),
             "Print help for this command or its subcommand.\n\n"
             "``arguments`` holds all arguments after this subcommand was reached, for example ``help rule list`` "
             "gives ``[\"list\"]`` when ``rule`` is an external command. To match the built-in ``help``, all "
             "arguments should be further subcommands only, and implementations may assume that verbose help was "
             "requested. ``ctx`` holds further details of the parse; the ``help`` segment does not appear in "
             "``ctx.path``.")
        .def("execute", &ExternalCommand::execute, py::arg("arguments"), py::arg("ctx"),
             "Execute this command.\n\n"
             "``arguments`` holds all arguments after this subcommand, for example ``rule --all`` gives "
             "``[\"--all\"]`` when ``rule`` is an external command. Implementations must return an exit code and "
             "may otherwise behave as they like. ``ctx`` holds further details of the parse.");
    cli.def(
        "main",
        [package_dir](py::sequence args, std::optional<py::function> interactive,
                      std::vector<ExternalCommand*> external) {
            return cli_main(std::move(args), std::move(interactive), std::move(external), package_dir);
        },
        py::arg("args"), py::arg("interactive") = py::none(), py::arg("external") = std::vector<ExternalCommand*>{},
        "Entry point of the internal command line; returns the exit code on completion.\n\n"
        "``args`` is the program name followed by the arguments, or the Python interpreter, ``-m``, the module name "
        "and the arguments, the same as a command line would receive, for example ``sys.argv``. ``interactive`` "
        "supplies the Python implementation of the ``interactive`` command. ``main`` raises whatever "
        "``interactive`` or ``external`` raise when they run.\n\n"
        "The ``server`` command uses the native standard input and output directly, so replacements of "
        "``sys.stdout`` and ``sys.stdin`` do not reach it.\n\n"
        ".. warning::\n"
        "   Running the ``server`` command from several threads at the same time is not supported, because it "
        "replaces process-wide exit and error hooks. Run several servers in separate processes.\n\n"
        ".. note::\n"
        "   The command line needs output streams that carry the full Unicode range. A standard stream whose "
        "encoding does not start with ``utf`` is temporarily reconfigured to ``utf-16`` on Windows (PowerShell "
        "converts all redirected output to UTF-16 anyway, which puts a byte order mark into the output) and to "
        "``utf-8`` on Linux and macOS. To choose another encoding, reconfigure ``sys.std*`` from Python, set the "
        "``PYTHONIOENCODING`` environment variable, use Python's UTF-8 mode (``-X utf8`` or ``PYTHONUTF8``), or use "
        "a Unicode terminal or system locale.");
}
