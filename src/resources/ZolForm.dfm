object ZolForm: TZolForm
end
