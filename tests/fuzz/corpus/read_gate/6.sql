Select [Order].[Key], "Quoted" From [M7_Real]..[Cli_For] [Order] -- comment
/* block /* nested */ */