#pragma once

#include <QCommandLineParser>
#include <QString>

#include <optional>

// The line of one command: its own options, positional arguments and help, with --help and
// --names-as, which every command takes.
class CommandLine
{
public:
    // name as typed ("list"), syntax as the help's usage line shows what follows it
    // ("[options] ARCHIVE"), what the command does, for the help, and what the help says last:
    // how it ends.
    CommandLine(const QString &name, const QString &syntax, const QString &description,
                const QString &exitStatus);

    QCommandLineParser &parser() { return m_parser; }

    // Parses arguments: the program, the command's name, then its own. Gives the exit status
    // where the command is not to run: after printing its help, or after saying what is
    // wrong with the line.
    std::optional<int> parse(const QStringList &arguments);

    // Says what is wrong with the line, and how to get the help; gives ExitUsage.
    int usageError(const QString &what) const;

    // The code page that --names-as gives, 0 for the system's; known once parse() has run.
    unsigned namesCodePage() const { return m_namesCodePage; }

private:
    QString helpText() const;

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_namesAs;
    QString m_name;
    QString m_syntax;
    QString m_exitStatus;
    unsigned m_namesCodePage = 0;
};

// The program's name as the help shows it.
QString programName();
