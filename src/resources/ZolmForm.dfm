object ZolmForm: TZolmForm
end
